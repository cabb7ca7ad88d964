/*
 * Turns the simulator's record-at-a-time reads into a byte-at-a-time talker. Peek refills a queue
 * of bus bytes from the instrument only when the queue is empty, and Take pops its front. Listen
 * gathers command bytes until EOI or a line feed, hands the message on and drops any queued
 * output. The silent_ flag is set when a read fails, or when all is said under kFallsSilent. It
 * keeps Peek at nullopt until Start or a completed command clears it.
 */
#include "tests/drivers/prologix/emulator/recorder_on_bus.h"

#include "sim/sim_config.h"

namespace prologix_emulator {

void RecorderOnBus::Start() {
  instrument_.Start(gpibsim::ReadConfig());
  output_.clear();
  message_.clear();
  records_ = 0;
  headerBytes_ = 0;
  silent_ = false;
}

std::optional<BusByte> RecorderOnBus::Peek(int address) {
  if (address != kDataAddress || silent_) return std::nullopt;
  // Refilling only an empty queue means Peek without Take keeps returning the same byte.
  if (output_.empty() && !Refill()) return std::nullopt;
  return output_.front();
}

void RecorderOnBus::Take() {
  if (!output_.empty()) output_.pop_front();
}

bool RecorderOnBus::Refill() {
  if (instrument_.HeaderRequested()) return RefillHeader();
  // records_ counts from Start and Listen never resets it, so under kFallsSilent output stops
  // after exactly one block of 4096 records.
  if (after_ == AfterOutput::kFallsSilent && records_ == kRecordsPerBlock) {
    silent_ = true;
    return false;
  }
  gpibsim::Record record{};
  const gpibsim::Outcome outcome = instrument_.Read(record.data(), static_cast<std::int32_t>(record.size()));
  if ((outcome.ibsta & gpibsim::kErr) != 0 || outcome.ibcnt <= 0) {
    silent_ = true;
    return false;
  }
  ++records_;
  // For example, record 4096 ends the block and record 4097 does not.
  const bool endOfBlock = records_ % kRecordsPerBlock == 0;
  const bool cutShort = outcome.ibcnt < static_cast<std::int32_t>(record.size());
  const bool eoi = cutShort || eoi_ == EoiMode::kEveryRecord || (eoi_ == EoiMode::kEndOfBlock && endOfBlock);
  // EOI rides only on the record's last byte.
  for (std::int32_t i = 0; i < outcome.ibcnt; ++i) output_.push_back({record[i], eoi && i + 1 == outcome.ibcnt});
  return true;
}

// The header is asked for byte by byte, as the program reads it: past its
// last byte the simulator repeats that byte.
bool RecorderOnBus::RefillHeader() {
  const auto size = static_cast<std::int64_t>(gpibsim::kHeaderSize);
  if (after_ == AfterOutput::kFallsSilent && headerBytes_ == size) {
    silent_ = true;
    return false;
  }
  unsigned char byte = 0;
  const gpibsim::Outcome outcome = instrument_.Read(&byte, 1);
  if ((outcome.ibsta & gpibsim::kErr) != 0 || outcome.ibcnt <= 0) {
    silent_ = true;
    return false;
  }
  // Listen resets headerBytes_, so each command counts its header afresh.
  const bool last = ++headerBytes_ == size;
  output_.push_back({byte, last && eoi_ != EoiMode::kNever});
  return true;
}

// What the command address is told decides what the data address sends
// next: the rest of a record under way is not sent.
void RecorderOnBus::Listen(int address, std::string_view bytes, bool eoi) {
  if (address != kCommandAddress) return;
  message_ += bytes;
  const bool ended = eoi || (!message_.empty() && message_.back() == '\n');
  if (!ended) return;
  instrument_.Receive(reinterpret_cast<const unsigned char*>(message_.data()),
                      static_cast<std::int32_t>(message_.size()));
  message_.clear();
  // Dropping the queue here is what discards the rest of a record under way.
  output_.clear();
  headerBytes_ = 0;
  silent_ = false;
}

void RecorderOnBus::DeviceClear(int address) {
  // Start also empties message_, so clearing the data address drops an unfinished command as well.
  if (address == kDataAddress) Start();
  if (address == kCommandAddress) message_.clear();
}

}  // namespace prologix_emulator

#include "tests/prologix/emulator/recorder_on_bus.h"

#include "sim/sim_config.h"

namespace prologix_emulator {

void RecorderOnBus::Start() {
  instrument_.Start(gpibsim::ReadConfig());
  output_.clear();
  records_ = 0;
  headerBytes_ = 0;
  silent_ = false;
}

std::optional<BusByte> RecorderOnBus::Peek(int address) {
  if (address != kDataAddress || silent_) return std::nullopt;
  if (output_.empty() && !Refill()) return std::nullopt;
  return output_.front();
}

void RecorderOnBus::Take() {
  if (!output_.empty()) output_.pop_front();
}

// The header is asked for byte by byte, as the program reads it: past its
// last byte the simulator repeats that byte.
bool RecorderOnBus::Refill() {
  if (instrument_.HeaderRequested()) {
    unsigned char byte = 0;
    instrument_.Read(&byte, 1);
    const bool last = ++headerBytes_ == static_cast<std::int64_t>(gpibsim::kHeaderSize);
    output_.push_back({byte, last && eoi_ != EoiMode::kNever});
    return true;
  }
  gpibsim::Record record{};
  const gpibsim::Outcome outcome = instrument_.Read(record.data(), static_cast<std::int32_t>(record.size()));
  if ((outcome.ibsta & gpibsim::kErr) != 0 || outcome.ibcnt <= 0) {
    silent_ = true;
    return false;
  }
  ++records_;
  const bool endOfBlock = records_ % kRecordsPerBlock == 0;
  const bool eoi = eoi_ == EoiMode::kEveryRecord || (eoi_ == EoiMode::kEndOfBlock && endOfBlock);
  for (std::int32_t i = 0; i < outcome.ibcnt; ++i) output_.push_back({record[i], eoi && i + 1 == outcome.ibcnt});
  return true;
}

// What the command address is told decides what the data address sends
// next: the rest of a record under way is not sent.
void RecorderOnBus::Listen(int address, std::string_view bytes) {
  if (address != kCommandAddress) return;
  instrument_.Receive(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
  output_.clear();
  headerBytes_ = 0;
}

void RecorderOnBus::DeviceClear(int address) {
  if (address == kDataAddress) Start();
}

}  // namespace prologix_emulator

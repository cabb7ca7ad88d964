/*
 * Put queues bytes and Release hands them out, either as full 62-byte packets at once or as one
 * short packet once the latency timer started at timerStart_ runs out. NextRelease reports when
 * that will happen. While nothing waits, Tick moves the timer on by whole periods.
 */
#include "tests/drivers/prologix/emulator/usb_chip.h"

namespace prologix_emulator {

void UsbChip::Reset(Clock::time_point now) {
  waiting_.clear();
  timerStart_ = now;
}

void UsbChip::Put(char byte, Clock::time_point now) {
  Tick(now);
  waiting_ += byte;
}

// Periods that ran out with nothing waiting only start the timer again.
void UsbChip::Tick(Clock::time_point now) {
  if (latency_.count() == 0 || !waiting_.empty()) return;
  // With 16 ms latency and 40 ms idle, the timer moves on 32 ms, so a new byte waits only the
  // remaining 8 ms.
  if (now - timerStart_ >= latency_) timerStart_ += (now - timerStart_) / latency_ * latency_;
}

void UsbChip::Release(Clock::time_point now, std::string& out) {
  if (latency_.count() == 0) {
    out += waiting_;
    waiting_.clear();
    return;
  }
  for (;;) {
    if (waiting_.size() >= kPacketData) {
      out.append(waiting_, 0, kPacketData);
      waiting_.erase(0, kPacketData);
      // A full packet restarts the timer at now.
      timerStart_ = now;
    } else if (!waiting_.empty() && now >= timerStart_ + latency_) {
      out += waiting_;
      waiting_.clear();
      timerStart_ += latency_;
    } else {
      break;
    }
  }
}

Clock::time_point UsbChip::NextRelease() const {
  if (waiting_.empty()) return Clock::time_point::max();
  if (latency_.count() == 0 || waiting_.size() >= kPacketData) return kAtOnce;
  return timerStart_ + latency_;
}

}  // namespace prologix_emulator

// The USB serial chip of a Prologix GPIB-USB controller (FTDI): what the
// controller hands it goes to the computer in USB packets of 62 bytes of
// data, one as soon as 62 bytes wait, otherwise when its latency timer runs
// out, 16 ms unless the computer's driver lowers it (1 ms at the least).
// The timer starts again with every packet, and while the chip has nothing
// to send it still answers every time the timer runs out, so a byte that
// comes alone waits up to a whole period: a pause of 16 ms in the middle of
// a read is the chip's, not the instrument's.
//
// Source: FTDI, application note AN232B-04 "Data Throughput, Latency and
// Handshaking" (the 62 data bytes of a 64-byte packet, the latency timer of
// 1 to 255 ms, 16 ms by default, and the short packet sent when it runs
// out).
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

namespace prologix_emulator {

using Clock = std::chrono::steady_clock;
// A time long past, for "now": the clock's own minimum would overflow a
// wait worked out from it.
inline constexpr Clock::time_point kAtOnce{};

class UsbChip {
 public:
  static constexpr std::size_t kPacketData = 62;

  // A latency of zero: no chip, bytes go on as they come.
  explicit UsbChip(std::chrono::microseconds latency = {}) : latency_(latency) {}

  void Reset(Clock::time_point now);
  // A byte from the controller, at `now`.
  void Put(char byte, Clock::time_point now);
  // Appends to `out` what has gone to the computer by `now`.
  void Release(Clock::time_point now, std::string& out);
  // When Release next has something to give; max() when nothing waits.
  Clock::time_point NextRelease() const;
  bool Empty() const { return waiting_.empty(); }

 private:
  void Tick(Clock::time_point now);

  std::chrono::microseconds latency_;
  std::string waiting_;
  Clock::time_point timerStart_{};
};

}  // namespace prologix_emulator

// The simulated Nicolet 2081 (sim/instrument.h, the simulated driver's own
// model) as a device on a GPIB bus: a talker at its data address that puts
// one byte at a time on the bus, each taken only when the listener accepts
// it, and a listener at its command address.
//
// The simulated driver hands out one whole record per read; on a bus the
// records are one stream of bytes, and where EOI comes with them is the
// instrument's choice: with the last byte of every record, only with the
// last of the block of 4096 samples (and the last header byte), or never.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "sim/instrument.h"

namespace prologix_emulator {

enum class EoiMode { kEveryRecord, kEndOfBlock, kNever };

struct BusByte {
  unsigned char value;
  bool eoi;
};

class RecorderOnBus {
 public:
  static constexpr int kDataAddress = 14;
  static constexpr int kCommandAddress = 15;
  static constexpr std::int64_t kRecordsPerBlock = 4096;

  explicit RecorderOnBus(EoiMode eoi) : eoi_(eoi) {}

  // A new conversation with the settings of the GPIBSIM_ variables, as the
  // simulated driver starts one when its data address is opened. On the bus
  // that is when the port is opened, and when its data address is cleared,
  // which the program does first at every transfer: a port closed and
  // opened again at once does not show on a pseudo-terminal.
  void Start();
  // The byte it would send next when addressed to talk at `address`;
  // nullopt when it does not talk there, or has fallen silent (a failing
  // read of the simulator's settings: GPIBSIM_FAIL_READ).
  std::optional<BusByte> Peek(int address);
  // The listener accepted the byte Peek gave.
  void Take();
  // Data bytes sent to it as listener at `address`.
  void Listen(int address, std::string_view bytes);
  // A selected device clear of the data address starts a new conversation;
  // it empties the output queue too, as IEEE 488.2 (5.8) asks of a device.
  void DeviceClear(int address);

 private:
  bool Refill();

  EoiMode eoi_;
  gpibsim::Instrument instrument_;
  std::deque<BusByte> output_;
  std::int64_t records_ = 0;
  std::int64_t headerBytes_ = 0;
  bool silent_ = false;
};

}  // namespace prologix_emulator

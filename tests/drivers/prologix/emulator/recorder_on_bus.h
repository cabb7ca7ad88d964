// The simulated Nicolet 2081 (sim/instrument.h, the simulated driver's own
// model) as a device on a GPIB bus: a talker at its data address that puts
// one byte at a time on the bus, each taken only when the listener accepts
// it, and a listener at its command address.
//
// The simulated driver hands out one whole record per read; on a bus the
// records are one stream of bytes, and where EOI comes with them is the
// instrument's choice: with the last byte of every record, only with the
// last of the block of 4096 samples (and the last header byte), or never.
// A record the simulator cuts short (GPIBSIM_SHORT_READS) is a message the
// instrument ends early: its last byte comes with EOI whatever the choice.
//
// What the instrument does once it has said all it has is not known: as
// the simulated driver, it may go on (records from the top again, the last
// header byte again), or fall silent until it is told something new.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "sim/instrument.h"

namespace prologix_emulator {

enum class EoiMode { kEveryRecord, kEndOfBlock, kNever };
enum class AfterOutput { kTalksOn, kFallsSilent };

struct BusByte {
  unsigned char value;
  bool eoi;
};

class RecorderOnBus {
 public:
  static constexpr int kDataAddress = 14;
  static constexpr int kCommandAddress = 15;
  static constexpr std::int64_t kRecordsPerBlock = 4096;

  explicit RecorderOnBus(EoiMode eoi, AfterOutput after = AfterOutput::kTalksOn) : eoi_(eoi), after_(after) {}

  // A new conversation with the settings of the GPIBSIM_ variables, as the
  // simulated driver starts one when its data address is opened. On the bus
  // that is when the port is opened, and when its data address is cleared,
  // which the program does first at every transfer: a port closed and
  // opened again at once does not show on a pseudo-terminal.
  void Start();
  // The byte it would send next when addressed to talk at `address`;
  // nullopt when it does not talk there, or has fallen silent (a failing
  // read of the simulator's settings: GPIBSIM_FAIL_READ; or all said).
  std::optional<BusByte> Peek(int address);
  // The listener accepted the byte Peek gave.
  void Take();
  // Data bytes sent to it as listener at `address`, `eoi` with the last
  // one. A message ends at EOI or at a line feed; bytes without an end wait
  // for the rest of their message, so a command whose end never comes is
  // never acted on.
  void Listen(int address, std::string_view bytes, bool eoi);
  // A selected device clear of the data address starts a new conversation;
  // it empties the output queue too, as IEEE 488.2 (5.8) asks of a device.
  void DeviceClear(int address);

 private:
  bool Refill();
  bool RefillHeader();

  EoiMode eoi_;
  AfterOutput after_;
  gpibsim::Instrument instrument_;
  std::deque<BusByte> output_;
  std::string message_;  // bytes heard at the command address, not yet ended
  std::int64_t records_ = 0;
  std::int64_t headerBytes_ = 0;
  bool silent_ = false;
};

}  // namespace prologix_emulator

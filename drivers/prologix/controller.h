// The conversation with a Prologix-compatible GPIB controller (Prologix
// GPIB-USB and GPIB-ETHERNET, AR488) over its link: start-up, addressing,
// reads, writes, device clear, go to local, trigger and serial poll.
//
// Three rules hold it together, because real controllers give no more:
// - A read on a card stops at its count; a controller's ++read stops only
//   at EOI, or when the instrument has sent nothing for the read's
//   time-out. The driver asks for reads that end at EOI, has the
//   controller add a byte where EOI came (++eot_char), keeps what it reads
//   per address and serves every read of the program its count, or fewer
//   with END where a message ended. It asks for a read only when the
//   program reads and has nothing left of the last one: reading consumes
//   the instrument's output, so no read is asked ahead.
// - A read's end is known from the stream, never from a pause (a USB chip
//   holds bytes back for up to 16 ms): from its EOT byte, or from the
//   answer to the fence (++ver) asked behind it, which comes only once the
//   read is over. An AR488 keeps that question in its receive buffer while it
//   reads; nothing is sent to a Prologix while a read may be running, so a
//   read there without EOI ends only when a whole time-out of the
//   controller's, and the link's worst delay, have passed with no byte.
// - The controller keeps what it has not taken yet in a buffer that may be
//   small (an AR488's holds 63 bytes) while it is busy (a read, ++mode 1):
//   never more unconfirmed bytes go its way than fit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/prologix/firmware.h"
#include "drivers/prologix/link.h"
#include "drivers/prologix/router.h"

namespace prologix {

// How the start-up asks the controller's version. Opening the port of most
// Arduinos resets them, and their bootloader, not the sketch, hears what
// comes next: optiboot (an Uno) gives up at the first bytes not of its
// protocol, ATmegaBOOT (an old Nano) after five, but stk500v2 (a Mega)
// stays as long as bytes keep coming. So the first ++ver goes at once,
// while a board that restarts is still held in reset (65 ms) and one that
// does not answers within milliseconds; then the driver keeps quiet for
// longer than the bootloaders wait for a first byte (about a second each)
// before it asks again, and waits twice as long each time after that. A
// board that prints something (a greeting, an ESP32's ROM banner) is asked
// again as soon as it has.
struct StartupTimes {
  std::chrono::milliseconds firstAnswer{300};
  // Beyond the reset (65 ms) and the bootloaders' wait for a first byte
  // (about a second), with room for a board slow to start.
  std::chrono::milliseconds quietGap{1500};
  // Asks at 0, 1.5, 4.5 and 10.5 s: one that a Mega's bootloader took
  // still leaves it several seconds of quiet before the next.
  std::chrono::milliseconds limit{12000};
};

class Controller {
 public:
  explicit Controller(std::unique_ptr<Link> link);

  // Waits for the controller to answer ++ver, finds out which it is,
  // refuses an AR488 too old to write as the instrument needs, turns its
  // verbose mode off, and sets it up: controller mode, no reading after
  // writes, EOI on the last byte written, nothing appended to writes, EOI
  // marked in what it reads, a read time-out of its own, and on a Prologix
  // no settings written to its EEPROM. Throws LinkError, naming the port.
  void Start(const StartupTimes& times = {});
  const Firmware& Identity() const { return firmware_; }

  struct ReadOutcome {
    std::size_t count = 0;
    bool end = false;       // the last byte came with EOI
    bool timedOut = false;  // fewer than asked, and no EOI, within `timeout`
  };
  // Up to `count` bytes of `address`, fewer when a message ends first.
  ReadOutcome Read(const Address& address, char* buffer, std::size_t count, std::chrono::microseconds timeout);
  // The bytes as they are, EOI with the last one when `endWithEoi`; returns
  // once the controller has sent them on: true, or false when it waited a
  // whole `timeout` on the way, for an instrument that did not take them.
  bool Write(const Address& address, std::string_view data, bool endWithEoi, std::chrono::microseconds timeout);
  // Each waits at most `timeout` for the instrument on the bus.
  void Clear(const Address& address, std::chrono::microseconds timeout);
  void GoToLocal(const Address& address, std::chrono::microseconds timeout);
  void Trigger(const Address& address, std::chrono::microseconds timeout);
  // The status byte, nullopt when the instrument did not answer in time.
  std::optional<unsigned char> SerialPoll(const Address& address, std::chrono::microseconds timeout);

  // Returns once the controller has done all it was asked, so that nothing
  // is lost when the link closes.
  void Finish();

  // Lines sent to the controller since it was started: commands and data.
  std::int64_t LinesSent() const { return linesSent_; }
  const std::string& PortName() const { return link_->Name(); }

 private:
  enum class LineKind { kCommand, kRead, kFence };
  struct SentLine {
    std::size_t bytes;
    LineKind kind;
    // The longest the controller may spend on it on the bus.
    std::chrono::milliseconds busTime;
  };

  void Ask(std::string_view line);
  void SendLine(std::string_view line, LineKind kind = LineKind::kCommand, std::size_t busBytes = 0);
  void MakeRoomFor(std::size_t bytes, LineKind kind);
  void Confirm(LineKind upTo);
  void Identify(const StartupTimes& times);
  void FindFamily();
  std::string AskAndCollect(std::string_view question);
  void CheckAr488();
  void TurnVerboseOff();
  void Configure();
  void SelectAddress(const Address& address);
  void SetReadTimeout(int milliseconds);
  void SetEoi(bool on);
  void StartRead(const Address& address);
  void EndReads();
  void AwaitFence();
  void Pump(Clock::time_point until);
  std::optional<std::string> AwaitLine(Clock::time_point until);
  std::chrono::milliseconds QuietLimit() const;
  [[noreturn]] void StoppedAnswering() const;
  [[noreturn]] void NeverEnds() const;

  std::unique_ptr<Link> link_;
  Firmware firmware_;
  // An AR488 left in verbose mode echoes what it gets.
  bool echoes_ = false;
  std::int64_t linesSent_ = 0;
  // Every line from the start-up, for a message about a port that does not
  // answer as a controller.
  std::string heard_;

  Router router_;
  // Lines sent whose work the controller has not yet been seen to finish.
  std::deque<SentLine> unconfirmed_;
  std::size_t unconfirmedBytes_ = 0;

  std::optional<Address> listening_;  // the address set with ++addr
  int readTimeoutMs_ = 0;             // 0: not set yet
  std::optional<bool> eoi_;
};

}  // namespace prologix

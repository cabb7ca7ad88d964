// The firmware of a Prologix-compatible GPIB controller, as its source or
// manual describes it (see emulator.h for the sources of each behaviour),
// with the link between it and the computer: what it does with the bytes
// the host sends, and what it sends back, and when. No I/O of its own: the
// emulator feeds it the host's bytes with their time of arrival and writes
// out what it gives.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/drivers/prologix/emulator/recorder_on_bus.h"
#include "tests/drivers/prologix/emulator/usb_chip.h"

namespace prologix_emulator {

enum class Kind {
  kPrologixUsb,
  kPrologixEthernet,
  kAr488,
  kEcho,  // a device that sends back what it gets, as a modem does: no controller
  kMute,  // a port with nothing that answers
};

// The settings a controller keeps in its EEPROM, and starts with.
struct Settings {
  int mode = 0;  // 1 controller, 0 device
  int address = 5;
  int autoRead = 1;  // AR488 also 2 (after a query) and 3 (on and on)
  int eoi = 0;
  int eos = 0;  // 0 CR LF, 1 CR, 2 LF, 3 nothing
  int eotEnable = 1;
  int eotChar = '\n';
  int readTimeoutMs = 500;
  int endOfReceive = 0;  // AR488's ++eor: 0 CR LF, 1 CR, 2 LF, 3 nothing
  int flags = 0;         // AR488's ++flags: 1 "AR488~RDY", 2 "Read^OK", 4 "Send^OK"
};

// What runs first on a board that restarts when its port is opened.
enum class Boot {
  kNone,        // nothing: the sketch starts after `restartTime`, deaf meanwhile
  kOptiboot,    // an Uno, a new Nano
  kAtmegaBoot,  // an old Nano clone: ATmegaBOOT at 57600 baud
  kStk500v2,    // a Mega 2560
  kEsp32Rom,    // an ESP32 on a USB serial chip: the ROM prints its banner
};

struct ModelOptions {
  Kind kind = Kind::kPrologixUsb;
  // What an earlier user left in the controller's EEPROM (the defaults
  // here: device mode, reading after every write, no EOI, CR LF appended,
  // a line feed added at EOI).
  Settings saved;

  // The link. Every line from the host reaches the controller this much
  // later: the link's delay there and back.
  std::chrono::microseconds roundTrip{0};
  // Each byte to the host takes at least this; each byte from the host
  // too when `bothWays` (a serial line, as between an Arduino and its USB
  // chip: 86.8 µs a byte at 115200 baud).
  std::chrono::microseconds byteTime{0};
  bool bothWays = false;
  // The USB chip's latency timer (see usb_chip.h); zero: no such chip.
  std::chrono::microseconds usbLatency{0};
  // An Arduino restarts when its port is opened, and hears nothing meanwhile.
  std::chrono::milliseconds restartTime{0};
  // With a bootloader, `restartTime` is the sketch's own start once the
  // bootloader hands over (the ESP32's: from the reset on).
  Boot boot = Boot::kNone;
  // stk500v2, once a byte came: how long the host must stay silent before
  // it starts the sketch (recchar_timeout(): F_CPU/2 turns of a loop of
  // some ten cycles, seconds on a 16 MHz Mega; not measured).
  std::chrono::milliseconds stk500v2Quiet{5000};
  // A Prologix clone whose answers end in CR alone.
  bool crOnlyReplies = false;
  // Prologix: whether ++help lists the commands (the manual: it prints
  // them, in a form it does not give) or says nothing.
  bool prologixAnswersHelp = true;

  // Prologix: whether a byte from the host stops a read under way. The
  // manual does not say; the driver must be right either way.
  bool hostByteStopsRead = false;
  // Prologix: whether ++ver with something after it ("++ver real") is
  // answered as ++ver, or not at all. The manual gives ++ver no parameter.
  bool prologixAnswersVerWithParameters = true;

  // AR488.
  // The processor's receive buffer: a byte that comes while it is full is
  // lost. An Arduino Uno's holds 63 (64 minus one); 0: no limit.
  std::size_t receiveBuffer = 64;
  // How long ++mode 1 keeps the firmware from its serial port: two delays
  // of 40 ms and an IFC.
  std::chrono::milliseconds controllerModeTime{80};
  // The firmware's version; before 0.51.26, EOI came after the last byte
  // written instead of with it.
  std::string firmware = "0.53.04";
  // What ++ver answers (++id verstr); empty: the firmware's own text.
  // ++ver real always gives the firmware's own.
  std::string versionText;
  // Built to say so when it is ready.
  bool greeting = true;
  // Left in verbose mode: echo, prompts and words after every command.
  bool verbose = false;

  // Stops answering anything at the first data line from the host, which
  // it does not send on: a controller that has hung.
  bool hangsAtData = false;
  // The recorder is off or its cable out: no device on the bus answers a
  // handshake, so every command that addresses it waits the whole
  // ++read_tmo_ms for its first byte and gives up.
  bool recorderOff = false;
};

struct Counters {
  std::int64_t lines = 0;     // lines received from the host, commands and data
  std::int64_t commands = 0;  // of which "++" commands
  std::int64_t eepromWrites = 0;
  std::int64_t bytesToHost = 0;
  // Host bytes that reached the controller while it was reading from the
  // bus, and host bytes it lost because its receive buffer was full.
  std::int64_t hostBytesDuringRead = 0;
  std::int64_t hostBytesLost = 0;
  // The most host bytes that waited in the controller at once.
  std::int64_t mostBytesWaiting = 0;
  // Bytes the controller took from the instrument at the data address.
  std::int64_t busBytesTaken = 0;
  // Lines sent to a Prologix that its manual does not allow: a command it
  // does not list, ++ver with a parameter.
  std::int64_t linesOutsideManual = 0;
  // Lines sent while the board's bootloader held the port.
  std::int64_t bytesToBootloader = 0;
  // The time the controller and its link were at work (bytes on their way
  // either way, a command or a read under way): what a transfer takes when
  // the host answers at once.
  std::chrono::nanoseconds linkTime{0};
};

class ControllerModel {
 public:
  ControllerModel(ModelOptions options, RecorderOnBus& bus);

  // The host opened the port: the instrument starts a new conversation, and
  // an Arduino restarts.
  void Open(Clock::time_point now);
  void Receive(std::string_view bytes, Clock::time_point now);
  // Does what is due at `now`, appending what goes to the host to `out`.
  // `linkIdle`: all it gave before has gone out on the link.
  void Run(Clock::time_point now, std::string& out, bool linkIdle);
  // When Run next has something to do without new input.
  Clock::time_point NextEvent(bool linkIdle) const;

  const Counters& counters() const { return counters_; }
  // What happened on the GPIB bus, a line an event.
  const std::vector<std::string>& BusLog() const { return busLog_; }

 private:
  struct Arrival {
    char byte;
    Clock::time_point at;
  };
  enum class ReadEnd { kTimeout, kEoi, kCharacter, kTerminator };

  bool IsAr488() const { return options_.kind == Kind::kAr488; }
  bool IsController() const { return options_.kind != Kind::kEcho && options_.kind != Kind::kMute; }
  bool Busy(Clock::time_point now, bool linkIdle) const;
  void CountLinkTime(Clock::time_point now, bool linkIdle);
  void TakeArrivals(Clock::time_point now);
  void Parse(Clock::time_point now);
  bool TakeByte(char byte);
  void EndLine();
  void Execute(const std::string& line, bool command, Clock::time_point now);
  void Command(std::string_view name, std::string_view parameters, Clock::time_point now);
  bool Setting(std::string_view name, std::string_view parameters);
  bool ControllerCommand(std::string_view name, std::string_view parameters, Clock::time_point now);
  void Changed();
  void SendToInstrument(const std::string& data, Clock::time_point now);
  void StartRead(ReadEnd end, int character, Clock::time_point now);
  void StopRead(const char* why);
  std::size_t StepRead(Clock::time_point now);
  void Print(std::string_view text);
  void Reply(std::string_view text);
  void Drain(Clock::time_point now, std::string& out, bool linkIdle);
  std::string Version(bool real) const;
  void BootByte(Clock::time_point now);
  void EndOfBoot(Clock::time_point now);
  void Help();

  ModelOptions options_;
  RecorderOnBus& bus_;
  Settings saved_;
  Settings current_;
  bool savingOnChange_ = true;  // Prologix: ++savecfg 1
  bool verbose_ = false;
  std::string versionText_;

  Clock::time_point restartEnds_{};
  bool restarting_ = false;
  // The bootloader holds the port until bootEnds_; bytes before
  // resetEnds_ come while the processor is still held in reset.
  bool booting_ = false;
  Clock::time_point resetEnds_{};
  Clock::time_point bootEnds_{};
  int bootBytes_ = 0;
  bool hung_ = false;

  // Host bytes on their way, then waiting in the controller.
  std::deque<Arrival> arriving_;
  Clock::time_point lastArrival_{};
  std::deque<char> waiting_;
  // The line being taken in.
  std::string line_;
  bool escape_ = false;
  bool lineEscapedAtStart_ = false;
  std::optional<std::pair<std::string, bool>> lineReady_;
  // Busy with a command until then: no byte is taken from `waiting_`.
  Clock::time_point busyUntil_{};

  bool reading_ = false;
  ReadEnd readEnd_ = ReadEnd::kTimeout;
  int readCharacter_ = 0;
  bool talkerSilent_ = false;
  unsigned char lastTwo_[2] = {0, 0};
  Clock::time_point waitingSince_{};

  // Bytes printed, not yet on the link; then the link's pace and USB chip.
  std::string printed_;
  Clock::time_point nextByteOut_{};
  UsbChip usb_;

  Clock::time_point lastRun_{};
  bool wasBusy_ = false;
  Counters counters_;
  std::vector<std::string> busLog_;
};

}  // namespace prologix_emulator

// The firmware of a Prologix-compatible GPIB controller, as its manuals
// describe it (see emulator.h for the sources of each behaviour): what it
// does with the lines the host sends, and what it sends back. No I/O of its
// own: the emulator feeds it the host's bytes with their time of arrival and
// writes out what it gives.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tests/prologix/emulator/recorder_on_bus.h"

namespace prologix_emulator {

using Clock = std::chrono::steady_clock;

enum class Kind {
  kPrologixUsb,
  kPrologixEthernet,
  kAr488,
  kEcho,  // a device that sends back what it gets, as a modem does: no controller
  kMute,  // a port with nothing that answers
};

struct ModelOptions {
  Kind kind = Kind::kPrologixUsb;
  // Added to every line from the host before the controller acts on it: the
  // link's delay there and back.
  std::chrono::microseconds roundTrip{0};
  // Each byte to the host takes at least this: a slow link.
  std::chrono::microseconds byteTime{0};
  // An Arduino restarts when its port is opened, and hears nothing meanwhile.
  std::chrono::milliseconds restartTime{0};
  // AR488 built to say so when it is ready.
  bool greeting = true;
};

struct Counters {
  std::int64_t lines = 0;     // lines received from the host, commands and data
  std::int64_t commands = 0;  // of which "++" commands
  std::int64_t eepromWrites = 0;
  std::int64_t bytesToHost = 0;
  // The round trips and byte times spent for the host.
  std::chrono::nanoseconds simulatedTime{0};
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
  // When Run next has something to do without new input; `linkIdle` as
  // for Run.
  Clock::time_point NextEvent(bool linkIdle) const;

  const Counters& counters() const { return counters_; }
  // What happened on the GPIB bus, a line an event.
  const std::vector<std::string>& BusLog() const { return busLog_; }

 private:
  // The settings a controller keeps, in its EEPROM and in use.
  struct Settings {
    int mode = 0;  // 1 controller, 0 device
    int address = 5;
    int autoRead = 1;
    int eoi = 0;
    int eos = 0;  // 0 CR LF, 1 CR, 2 LF, 3 nothing
    int eotEnable = 1;
    int eotChar = '\n';
    int readTimeoutMs = 500;
  };
  struct Line {
    std::string text;
    bool command;
    Clock::time_point due;
  };
  enum class ReadEnd { kNone, kEoi, kCharacter };

  bool IsAr488() const { return options_.kind == Kind::kAr488; }
  bool IsController() const { return options_.kind != Kind::kEcho && options_.kind != Kind::kMute; }
  void TakeByte(char byte, Clock::time_point now);
  void EndLine(Clock::time_point now);
  void Execute(const Line& line, Clock::time_point now, std::string& out);
  void Command(std::string_view name, std::string_view parameters, Clock::time_point now, std::string& out);
  bool Setting(std::string_view name, std::string_view parameters, std::string& out);
  void Changed();
  void SendToInstrument(const std::string& data, Clock::time_point now);
  void StartRead(ReadEnd end, int character, Clock::time_point now);
  void StopRead(const char* why);
  void StepRead(Clock::time_point now, std::string& out, bool linkIdle);
  void Reply(std::string& out, const std::string& text);
  std::string Version() const;

  ModelOptions options_;
  RecorderOnBus& bus_;
  Settings saved_;
  Settings current_;
  bool savingOnChange_ = true;

  Clock::time_point restartEnds_{};
  bool restarting_ = false;

  std::string line_;
  bool escape_ = false;
  bool lineEscapedAtStart_ = false;
  std::deque<Line> pending_;
  Clock::time_point lastDue_{};

  bool reading_ = false;
  // The talker had nothing when last asked: only a command or the time-out
  // changes that.
  bool talkerSilent_ = false;
  ReadEnd readEnd_ = ReadEnd::kNone;
  int readCharacter_ = 0;
  Clock::time_point waitingSince_{};
  Clock::time_point nextByteAt_{};

  Counters counters_;
  std::vector<std::string> busLog_;
};

}  // namespace prologix_emulator

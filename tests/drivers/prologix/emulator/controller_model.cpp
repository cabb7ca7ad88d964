#include "tests/drivers/prologix/emulator/controller_model.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <strings.h>

namespace prologix_emulator {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEsc = '\x1b';
// AR488's parse buffer: a data line this long goes to the instrument as it
// is, a command line this long is dropped.
constexpr std::size_t kParseBuffer = 128;
// What the firmware can have printed and not yet sent: an Arduino's serial
// transmit buffer, a Prologix's USB chip's.
constexpr std::size_t kAr488TransmitBuffer = 64;
constexpr std::size_t kPrologixTransmitBuffer = 256;
// What one turn gives the host at the most: a pseudo-terminal's buffer.
constexpr std::size_t kHostTakesAtOnce = 4096;

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Hex(std::string_view bytes) {
  std::string text;
  char digits[3];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "0.51.09" as 5109; the parts beyond two digits each are not used.
int VersionNumber(std::string_view text) {
  int parts[3] = {0, 0, 0};
  for (int& part : parts) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
    if (error != std::errc()) break;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  }
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// AR488's commands, and the modes each works in: 1 device, 2 controller.
struct Ar488Command {
  const char* name;
  int modes;
};
constexpr Ar488Command kAr488Commands[] = {
    {"addr", 3},  {"allspoll", 2}, {"auto", 2},       {"clr", 2},      {"dcl", 2},        {"default", 3},
    {"eoi", 3},   {"eor", 3},      {"eos", 3},        {"eot_char", 3}, {"eot_enable", 3}, {"flags", 2},
    {"help", 3},  {"ifc", 2},      {"id", 3},         {"idn", 3},      {"llo", 2},        {"loc", 2},
    {"lon", 1},   {"mode", 3},     {"ppoll", 2},      {"prom", 1},     {"read", 2},       {"read_tmo_ms", 2},
    {"ren", 2},   {"rst", 3},      {"trg", 2},        {"savecfg", 3},  {"setvstr", 3},    {"spoll", 2},
    {"srq", 2},   {"srqauto", 2},  {"status", 1},     {"ton", 1},      {"unl", 2},        {"unt", 2},
    {"ver", 3},   {"verbose", 3},  {"xdiag", 3},
};

// The commands the Prologix manual lists (GPIB-USB 6.107, 8.1 to 8.22).
constexpr const char* kPrologixCommands[] = {"addr", "auto",  "clr", "eoi",  "eos",         "eot_enable",
                                             "eot_char", "ifc", "llo", "loc", "lon",        "mode",
                                             "read", "read_tmo_ms", "rst", "savecfg", "spoll", "srq",
                                             "status", "trg", "ver", "help"};

// Reset start-up: the boards' low fuse 0xFF (the Arduino core's
// boards.txt for the Uno, Nano and Mega) gives a crystal start-up of 16K
// clocks and 65 ms, while which the processor hears nothing.
constexpr std::chrono::milliseconds kResetStartUp{65};
// optiboot.c, main(): watchdogConfig(WATCHDOG_1S) before the first byte;
// verifySpace(): a byte that is not its protocol's end of command sets the
// watchdog to 16 ms and waits for it, and the sketch then starts.
constexpr std::chrono::milliseconds kOptibootWait{1000};
constexpr std::chrono::milliseconds kOptibootGiveUp{16};
// ATmegaBOOT_168.c: getch() gives up after MAX_TIME_COUNT (F_CPU>>4 for
// the Nano's build in its Makefile: a million turns of its loop, about a
// second), and main() starts the sketch at MAX_ERROR_COUNT (5) bytes it
// does not know; at 57600 baud, bytes sent at 115200 are all unknown.
constexpr std::chrono::milliseconds kAtmegaBootWait{1000};
constexpr int kAtmegaBootErrors = 5;
// stk500boot.c, main(): boot_timeout 20000 "should be about 1 second"
// (BLINK_LED_WHILE_WAITING) before the first byte.
constexpr std::chrono::milliseconds kStk500v2Wait{1000};
// What an ESP32's ROM prints at 115200 baud on a power-on reset, as
// Espressif's boot logs show it; what it hears meanwhile goes nowhere.
constexpr std::string_view kEsp32Banner =
    "ets Jun  8 2016 00:22:57\r\n\r\nrst:0x1 (POWERON_RESET),boot:0x13 (SPI_FAST_FLASH_BOOT)\r\n"
    "configsip: 0, SPIWP:0xee\r\nclk_drv:0x00,q_drv:0x00,d_drv:0x00,cs0_drv:0x00,hd_drv:0x00,wp_drv:0x00\r\n"
    "mode:DIO, clock div:1\r\nload:0x3fff0030,len:1184\r\nload:0x40078000,len:13260\r\n"
    "load:0x40080400,len:3028\r\nentry 0x400805e4\r\n";

// A Prologix's commands; one that needs controller mode does nothing in
// device mode.
constexpr const char* kPrologixControllerCommands[] = {"read", "clr", "loc", "trg", "spoll", "ifc", "llo", "srq"};

}  // namespace

ControllerModel::ControllerModel(ModelOptions options, RecorderOnBus& bus)
    : options_(std::move(options)), bus_(bus), usb_(options_.usbLatency) {
  saved_ = options_.saved;
  current_ = saved_;
  verbose_ = options_.verbose;
  versionText_ = options_.versionText;
}

std::string ControllerModel::Version(bool real) const {
  switch (options_.kind) {
    case Kind::kPrologixEthernet: return "Prologix GPIB-ETHERNET Controller version 01.06.06.00";
    case Kind::kAr488:
      if (!real && !versionText_.empty()) return versionText_;
      return "AR488 GPIB controller, ver. " + options_.firmware + ", 13/04/2025";
    default: return versionText_.empty() ? "Prologix GPIB-USB Controller version 6.107" : versionText_;
  }
}

void ControllerModel::Open(Clock::time_point now) {
  CountLinkTime(now, true);
  bus_.Start();
  line_.clear();
  escape_ = false;
  lineReady_.reset();
  arriving_.clear();
  waiting_.clear();
  printed_.clear();
  usb_.Reset(now);
  reading_ = false;
  if (options_.restartTime.count() > 0 || options_.boot != Boot::kNone) {
    current_ = saved_;
    verbose_ = false;
  }
  if (options_.boot == Boot::kNone) {
    if (options_.restartTime.count() > 0) {
      restarting_ = true;
      restartEnds_ = now + options_.restartTime;
    }
    return;
  }
  booting_ = true;
  bootBytes_ = 0;
  resetEnds_ = now + kResetStartUp;
  switch (options_.boot) {
    case Boot::kOptiboot: bootEnds_ = resetEnds_ + kOptibootWait; break;
    case Boot::kAtmegaBoot: bootEnds_ = resetEnds_ + kAtmegaBootWait; break;
    case Boot::kStk500v2: bootEnds_ = resetEnds_ + kStk500v2Wait; break;
    default:
      bootEnds_ = now + options_.restartTime;
      Print(kEsp32Banner);
      break;
  }
}

// A byte from the host while the bootloader holds the port: it never
// reaches the sketch, and may keep the bootloader longer.
void ControllerModel::BootByte(Clock::time_point now) {
  if (now < resetEnds_) return;
  ++counters_.bytesToBootloader;
  ++bootBytes_;
  switch (options_.boot) {
    case Boot::kOptiboot:
      if (bootBytes_ == 2) bootEnds_ = now + kOptibootGiveUp;
      break;
    case Boot::kAtmegaBoot:
      bootEnds_ = bootBytes_ >= kAtmegaBootErrors ? now : now + kAtmegaBootWait;
      break;
    case Boot::kStk500v2:
      // recchar_timeout() starts counting again at every byte.
      bootEnds_ = now + options_.stk500v2Quiet;
      break;
    default: break;
  }
}

void ControllerModel::EndOfBoot(Clock::time_point now) {
  booting_ = false;
  if (options_.boot == Boot::kEsp32Rom) {
    restarting_ = true;
    restartEnds_ = now;
    return;
  }
  restarting_ = true;
  restartEnds_ = now + options_.restartTime;
}

void ControllerModel::Receive(std::string_view bytes, Clock::time_point now) {
  CountLinkTime(now, true);
  if (hung_ || options_.kind == Kind::kMute) return;
  if (booting_ && now >= bootEnds_) EndOfBoot(bootEnds_);
  if (booting_) {
    for (std::size_t i = 0; i < bytes.size(); ++i) BootByte(now);
    return;
  }
  if (restarting_ && now < restartEnds_) return;
  if (options_.kind == Kind::kEcho) {
    Print(bytes);
    return;
  }
  const auto byteTime = options_.bothWays ? options_.byteTime : std::chrono::microseconds(0);
  for (const char byte : bytes) {
    lastArrival_ = std::max(now + options_.roundTrip, lastArrival_ + byteTime);
    arriving_.push_back({byte, lastArrival_});
  }
}

// Bytes that have come over the link go into the controller's receive
// buffer; an AR488's holds one byte less than its size, and what comes
// while it is full is lost.
void ControllerModel::TakeArrivals(Clock::time_point now) {
  const bool limited = IsAr488() && options_.receiveBuffer > 0;
  while (!arriving_.empty() && arriving_.front().at <= now) {
    const char byte = arriving_.front().byte;
    arriving_.pop_front();
    if (reading_) {
      ++counters_.hostBytesDuringRead;
      if (!IsAr488() && options_.hostByteStopsRead) StopRead("stopped by the host");
    }
    if (limited && waiting_.size() + 1 >= options_.receiveBuffer) {
      ++counters_.hostBytesLost;
      continue;
    }
    waiting_.push_back(byte);
    counters_.mostBytesWaiting = std::max<std::int64_t>(counters_.mostBytesWaiting, waiting_.size());
  }
}

bool ControllerModel::Busy(Clock::time_point now, bool linkIdle) const {
  return !arriving_.empty() || !waiting_.empty() || lineReady_ || now < busyUntil_ || restarting_ || booting_ ||
         (reading_ && linkIdle) || !printed_.empty() || !usb_.Empty();
}

void ControllerModel::CountLinkTime(Clock::time_point now, bool linkIdle) {
  if (wasBusy_ && now > lastRun_) counters_.linkTime += now - lastRun_;
  lastRun_ = std::max(lastRun_, now);
  wasBusy_ = Busy(now, linkIdle);
}

Clock::time_point ControllerModel::NextEvent(bool linkIdle) const {
  auto next = Clock::time_point::max();
  if (booting_) next = bootEnds_;
  if (restarting_) next = restartEnds_;
  if (!arriving_.empty()) next = std::min(next, arriving_.front().at);
  if (!hung_ && !reading_ && (lineReady_ || !waiting_.empty())) next = std::min(next, busyUntil_);
  if (reading_ && linkIdle && printed_.empty()) {
    next = std::min(next, talkerSilent_ ? waitingSince_ + std::chrono::milliseconds(current_.readTimeoutMs)
                                        : kAtOnce);
  }
  if (!printed_.empty()) next = std::min(next, nextByteOut_);
  if (linkIdle) next = std::min(next, usb_.NextRelease());
  return next;
}

void ControllerModel::Run(Clock::time_point now, std::string& out, bool linkIdle) {
  CountLinkTime(now, linkIdle);
  if (booting_ && now >= bootEnds_) EndOfBoot(bootEnds_);
  if (booting_) return Drain(now, out, linkIdle);
  if (restarting_) {
    if (now < restartEnds_) return;
    restarting_ = false;
    if (IsAr488() && options_.greeting) Reply("AR488 ready (controller).");
    if (IsAr488() && (current_.flags & 1) != 0) Print("AR488~RDY");
  }
  for (;;) {
    TakeArrivals(now);
    Parse(now);
    const bool wasReading = reading_;
    const std::size_t taken = reading_ && linkIdle && out.size() < kHostTakesAtOnce ? StepRead(now) : 0;
    Drain(now, out, linkIdle);
    if (taken == 0 && !(wasReading && !reading_)) break;
  }
  CountLinkTime(now, linkIdle && out.empty());
}

// The firmware takes bytes from its receive buffer only between commands:
// not while it reads from the bus, nor while a command keeps it busy.
void ControllerModel::Parse(Clock::time_point now) {
  while (!hung_ && !reading_ && now >= busyUntil_) {
    if (lineReady_) {
      const auto [line, command] = *lineReady_;
      lineReady_.reset();
      Execute(line, command, now);
      continue;
    }
    if (waiting_.empty()) return;
    const char byte = waiting_.front();
    waiting_.pop_front();
    if (verbose_ && byte != kLf) Print(std::string_view(&byte, 1));
    if (TakeByte(byte)) EndLine();
  }
}

// ESC makes the next byte data; an unescaped CR or LF ends the line, and a
// line that begins with two unescaped '+' is a command. True when a line
// is complete.
bool ControllerModel::TakeByte(char byte) {
  if (escape_) {
    if (line_.empty()) lineEscapedAtStart_ = true;
    line_ += byte;
    escape_ = false;
  } else if (byte == kEsc) {
    escape_ = true;
  } else if (byte == kCr || byte == kLf) {
    return !line_.empty();
  } else {
    line_ += byte;
  }
  // An AR488 sends a full buffer of data on as it is.
  return IsAr488() && line_.size() >= kParseBuffer;
}

void ControllerModel::EndLine() {
  const bool command = !lineEscapedAtStart_ && line_.rfind("++", 0) == 0;
  ++counters_.lines;
  if (command) ++counters_.commands;
  if (options_.hangsAtData && !command) {
    hung_ = true;
    reading_ = false;
  } else if (!(command && line_.size() >= kParseBuffer)) {
    lineReady_ = std::make_pair(line_, command);
  }
  line_.clear();
  lineEscapedAtStart_ = false;
}

void ControllerModel::Execute(const std::string& line, bool command, Clock::time_point now) {
  if (!command) {
    if (current_.mode == 1) SendToInstrument(line, now);
    if (IsAr488() && (current_.flags & 4) != 0) Reply("Send^OK");
    if (IsAr488() && verbose_) Print("> ");
    return;
  }
  if (IsAr488() && verbose_) Print("\r\n");
  const std::string_view text = std::string_view(line).substr(2);
  const auto blank = text.find_first_of(" \t");
  const std::string_view name = text.substr(0, blank);
  const std::string_view parameters =
      blank == std::string_view::npos ? std::string_view() : Trimmed(text.substr(blank));
  Command(name, parameters, now);
  if (IsAr488() && verbose_ && !reading_) Print("> ");
}

void ControllerModel::SendToInstrument(const std::string& data, Clock::time_point now) {
  static constexpr const char* kTerminators[] = {"\r\n", "\r", "\n", ""};
  std::string kept = data;
  // 0.51.26 to 0.51.28 skipped CR, LF and ESC in the data they sent without
  // EOI (AR488_GPIBbus.cpp, sendData(): the line that did so is still
  // there, commented out).
  const int version = VersionNumber(options_.firmware);
  if (IsAr488() && current_.eoi == 0 && version >= 5126 && version < 5129) {
    std::erase_if(kept, [](char c) { return c == kCr || c == kLf || c == kEsc; });
  }
  const std::string bytes = kept + kTerminators[std::clamp(current_.eos, 0, 3)];
  // AR488 before 0.51.26 raised EOI after its last byte, with no byte.
  const bool lateEoi = IsAr488() && VersionNumber(options_.firmware) < 5126;
  const bool eoi = current_.eoi == 1 && !lateEoi;
  if (options_.recorderOff) {
    busyUntil_ = now + std::chrono::milliseconds(current_.readTimeoutMs);
    busLog_.push_back("listen " + std::to_string(current_.address) + ": no handshake");
    return;
  }
  bus_.Listen(current_.address, bytes, eoi);
  busLog_.push_back("listen " + std::to_string(current_.address) + " " + Hex(bytes) + (eoi ? " EOI" : "") +
                    (current_.eoi == 1 && lateEoi ? " then EOI alone" : ""));
  const bool query = !data.empty() && data.back() == '?';
  if (current_.autoRead == 1 || (IsAr488() && current_.autoRead == 2 && query)) {
    StartRead(IsAr488() && current_.eoi == 0 ? ReadEnd::kTerminator : ReadEnd::kEoi, 0, now);
  }
}

void ControllerModel::Command(std::string_view name, std::string_view parameters, Clock::time_point now) {
  if (IsAr488()) {
    const auto known = std::find_if(std::begin(kAr488Commands), std::end(kAr488Commands),
                                    [&](const Ar488Command& c) { return strncasecmp(c.name, name.data(), name.size()) == 0 && c.name[name.size()] == '\0'; });
    const int mode = current_.mode == 1 ? 2 : 1;
    if (known == std::end(kAr488Commands) || (known->modes & mode) == 0) return Reply("Unrecognized command");
  }
  if (!IsAr488()) {
    const bool listed = std::find(std::begin(kPrologixCommands), std::end(kPrologixCommands), name) !=
                        std::end(kPrologixCommands);
    if (!listed || ((name == "ver" || name == "help") && !parameters.empty())) ++counters_.linesOutsideManual;
  }
  if (name == "help") return Help();
  if (name == "ver") {
    if (!IsAr488() && !parameters.empty() && !options_.prologixAnswersVerWithParameters) return;
    return Reply(Version(strncasecmp(std::string(parameters).c_str(), "real", 3) == 0));
  }
  if (name == "savecfg") {
    if (IsAr488()) {
      // AR488 writes all its settings at every ++savecfg, whatever follows it.
      saved_ = current_;
      ++counters_.eepromWrites;
    } else if (parameters.empty()) {
      Reply(savingOnChange_ ? "1" : "0");
    } else if (const auto value = Number(parameters); value && (*value == 0 || *value == 1)) {
      savingOnChange_ = *value == 1;
    }
    return;
  }
  if (name == "verbose" && IsAr488()) {
    verbose_ = !verbose_;
    return Reply(verbose_ ? "Verbose: ON" : "Verbose: OFF");
  }
  if (name == "mode" && parameters == "1" && IsAr488()) {
    busyUntil_ = now + options_.controllerModeTime;
    busLog_.push_back("interface clear");
  }
  if (Setting(name, parameters)) return;
  if (name == "rst") {
    current_ = saved_;
    reading_ = false;
    return;
  }
  if (IsAr488() && (name == "srqauto" || name == "id" || name == "idn")) return;
  if (!ControllerCommand(name, parameters, now) && IsAr488()) Reply("Unrecognized command");
}

bool ControllerModel::ControllerCommand(std::string_view name, std::string_view parameters, Clock::time_point now) {
  const bool known = std::find(std::begin(kPrologixControllerCommands), std::end(kPrologixControllerCommands), name) !=
                     std::end(kPrologixControllerCommands);
  if (!known) return false;
  if (current_.mode != 1) return true;
  const std::string address = std::to_string(current_.address);
  if (options_.recorderOff && name != "ifc" && name != "srq") {
    // AR488_GPIBbus.cpp, writeByte(): the first command byte waits
    // ++read_tmo_ms for a listener's handshake, and the command gives up.
    busyUntil_ = now + std::chrono::milliseconds(current_.readTimeoutMs);
    busLog_.push_back(std::string(name) + " " + address + ": no handshake in " + std::to_string(current_.readTimeoutMs) + " ms");
    return true;
  }
  if (name == "read") {
    if (IsAr488() && (current_.eoi == 1 || parameters == "eoi")) return StartRead(ReadEnd::kEoi, 0, now), true;
    if (parameters.empty()) return StartRead(IsAr488() ? ReadEnd::kTerminator : ReadEnd::kTimeout, 0, now), true;
    if (parameters == "eoi") return StartRead(ReadEnd::kEoi, 0, now), true;
    if (const auto character = Number(parameters); character && *character >= 0 && *character < 256) {
      StartRead(ReadEnd::kCharacter, *character, now);
    }
  } else if (name == "clr") {
    bus_.DeviceClear(current_.address);
    busLog_.push_back("clear " + address);
  } else if (name == "loc") {
    busLog_.push_back("local " + address);
  } else if (name == "trg") {
    busLog_.push_back("trigger " + address);
  } else if (name == "spoll" || name == "srq") {
    // The recorder never asks for service.
    Reply("0");
  } else {
    busLog_.push_back(std::string(name));
  }
  return true;
}

// The settings commands: a value sets, none asks.
bool ControllerModel::Setting(std::string_view name, std::string_view parameters) {
  struct Entry {
    const char* name;
    int Settings::*field;
    int low;
    int high;
    bool ar488Only;
  };
  const int longestTimeout = IsAr488() ? 32000 : 3000;
  const Entry entries[] = {
      {"mode", &Settings::mode, 0, 1, false},
      {"addr", &Settings::address, 0, 30, false},
      {"auto", &Settings::autoRead, 0, IsAr488() ? 3 : 1, false},
      {"eoi", &Settings::eoi, 0, 1, false},
      {"eos", &Settings::eos, 0, 3, false},
      {"eot_enable", &Settings::eotEnable, 0, 1, false},
      {"eot_char", &Settings::eotChar, 0, 255, false},
      {"read_tmo_ms", &Settings::readTimeoutMs, 1, longestTimeout, false},
      {"eor", &Settings::endOfReceive, 0, 15, true},
      {"flags", &Settings::flags, 0, 7, true},
  };
  for (const Entry& entry : entries) {
    if (name != entry.name || (entry.ar488Only && !IsAr488())) continue;
    int& value = current_.*entry.field;
    if (parameters.empty()) {
      Reply(std::to_string(value));
    } else if (const auto number = Number(parameters.substr(0, parameters.find_first_of(" ,\t")));
               number && *number >= entry.low && *number <= entry.high) {
      value = *number;
      if (IsAr488() && verbose_) Reply("Set " + std::string(name) + " to: " + std::to_string(value));
      Changed();
    } else if (IsAr488()) {
      Reply("Invalid parameter");
    }
    return true;
  }
  return false;
}

// A Prologix writes its settings to its EEPROM whenever one of them
// changes, unless ++savecfg 0 said not to.
void ControllerModel::Changed() {
  if (IsAr488() || !savingOnChange_) return;
  saved_ = current_;
  ++counters_.eepromWrites;
}

// AR488.ino, help_h(): "++", the name, ':', " [", its kind and "]", then
// the rest of its line of cmdHelp, which ends in LF alone. A Prologix's
// list is not shown in its manual: one line a command here, or nothing.
void ControllerModel::Help() {
  if (IsAr488()) {
    for (const char* line : {"++addr: [P] Display/set device address\n", "++auto: [P] Automatically request talk and read response\n",
                             "++ver: [P] Display firmware version\n", "++id: [C] Show interface ID information - see also: 'id name'; 'id serial'; 'id verstr'\n"}) {
      Print(line);
    }
    return;
  }
  if (!options_.prologixAnswersHelp) return;
  for (const char* command : kPrologixCommands) Reply(std::string("++") + command);
}

void ControllerModel::StartRead(ReadEnd end, int character, Clock::time_point now) {
  reading_ = true;
  readEnd_ = end;
  readCharacter_ = character;
  lastTwo_[0] = lastTwo_[1] = 0;
  waitingSince_ = now;
  busLog_.push_back("talk " + std::to_string(current_.address));
}

void ControllerModel::StopRead(const char* why) {
  reading_ = false;
  busLog_.push_back(std::string("read ends: ") + why);
}

// The firmware takes a byte from the bus only when it has room to print
// it; its time-out runs only while it waits for the talker. Gives the
// number of bytes taken.
std::size_t ControllerModel::StepRead(Clock::time_point now) {
  const std::size_t room = IsAr488() ? kAr488TransmitBuffer : kPrologixTransmitBuffer;
  std::size_t taken = 0;
  while (reading_) {
    if (printed_.size() >= room) {
      waitingSince_ = now;
      return taken;
    }
    const auto byte = bus_.Peek(current_.address);
    talkerSilent_ = !byte;
    if (!byte) {
      if (now - waitingSince_ >= std::chrono::milliseconds(current_.readTimeoutMs)) StopRead("time-out");
      break;
    }
    bus_.Take();
    if (current_.address == RecorderOnBus::kDataAddress) ++counters_.busBytesTaken;
    ++taken;
    waitingSince_ = now;
    Print(std::string_view(reinterpret_cast<const char*>(&byte->value), 1));
    lastTwo_[0] = lastTwo_[1];
    lastTwo_[1] = byte->value;
    // An AR488 set to ++eoi 1 ends every read at EOI, as with ++read eoi.
    if (byte->eoi && readEnd_ == ReadEnd::kEoi) {
      if (current_.eotEnable == 1) Print(std::string(1, static_cast<char>(current_.eotChar)));
      StopRead("EOI");
    } else if (readEnd_ == ReadEnd::kCharacter && byte->value == readCharacter_) {
      StopRead("character");
    } else if (readEnd_ == ReadEnd::kTerminator) {
      const int eor = current_.endOfReceive;
      const bool crLf = lastTwo_[0] == kCr && lastTwo_[1] == kLf;
      if ((eor == 0 && crLf) || (eor == 1 && lastTwo_[1] == kCr) || (eor == 2 && lastTwo_[1] == kLf)) {
        StopRead("terminator");
      }
    }
  }
  if (!reading_ && IsAr488()) {
    if ((current_.flags & 2) != 0) Reply("Read^OK");
    if (verbose_) Print("> ");
  }
  return taken;
}

void ControllerModel::Print(std::string_view text) {
  if (printed_.empty()) nextByteOut_ = std::max(nextByteOut_, lastRun_);
  printed_ += text;
}

void ControllerModel::Reply(std::string_view text) {
  Print(text);
  Print(options_.crOnlyReplies && !IsAr488() ? "\r" : "\r\n");
}

// Printed bytes go on the link at its pace, then through the USB chip;
// while the host has not taken what it was given, the chip holds on.
void ControllerModel::Drain(Clock::time_point now, std::string& out, bool linkIdle) {
  std::size_t taken = 0;
  while (taken < printed_.size() && nextByteOut_ <= now) {
    usb_.Put(printed_[taken++], nextByteOut_);
    nextByteOut_ += options_.byteTime;
  }
  printed_.erase(0, taken);
  if (!linkIdle) return;
  const std::size_t before = out.size();
  usb_.Release(now, out);
  counters_.bytesToHost += static_cast<std::int64_t>(out.size() - before);
}

}  // namespace prologix_emulator

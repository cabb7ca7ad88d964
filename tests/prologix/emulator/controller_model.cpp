/*
 * Models a Prologix-style controller's firmware. Receive splits the host's bytes into lines
 * through TakeByte and EndLine, queueing each line with the time it becomes due, and Run executes
 * due lines in order, appending replies to the caller's string. Data lines go to the bus through
 * SendToInstrument, while commands are split into a name and parameters and handed to Command,
 * which tries Setting for the configuration values. A read started by ++read or ++auto is then
 * advanced by StepRead on every Run until EOI, a chosen character, a time-out or a command ends
 * it. The saved and current settings, the pending queue and the read state are shared by all of
 * these, and NextEvent tells the caller when Run must next be called.
 */
#include "tests/prologix/emulator/controller_model.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace prologix_emulator {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEsc = '\x1b';
// The bytes a controller passes to its USB chip at a time when nothing
// slows the link: the chip's own FIFO. The host then takes them in one go.
constexpr std::size_t kChipFifo = 64;

// Parses the whole of `text` as a decimal int. Empty text, a leading '+' or space, trailing
// characters such as "12x", or a value beyond int's range all give nullopt.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Writes two uppercase hex digits per byte with no separator, so "\r\n" gives "0D0A". The
// three-char buffer holds both digits and snprintf's terminating NUL.
std::string Hex(std::string_view bytes) {
  std::string text;
  char digits[3];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

// Strips spaces only, not tabs, and all-space or empty text gives an empty view. For "  12 ",
// first is 2 and the last non-space is at 3, so the result is substr(2, 2), which is "12".
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

ControllerModel::ControllerModel(ModelOptions options, RecorderOnBus& bus) : options_(options), bus_(bus) {
  current_ = saved_;
}

std::string ControllerModel::Version() const {
  switch (options_.kind) {
    case Kind::kPrologixEthernet: return "Prologix GPIB-ETHERNET Controller version 01.06.06.00";
    case Kind::kAr488: return "AR488 GPIB controller, ver. 0.51.09, 20/06/2022";
    default: return "Prologix GPIB-USB Controller version 6.107";
  }
}

// Every open drops the half-received line, the queued lines and any read, so nothing from an
// earlier connection runs. Settings return to saved_ only when a restart is modelled; otherwise
// current_ survives reopening.
void ControllerModel::Open(Clock::time_point now) {
  bus_.Start();
  line_.clear();
  escape_ = false;
  pending_.clear();
  reading_ = false;
  if (options_.restartTime.count() > 0) {
    restarting_ = true;
    restartEnds_ = now + options_.restartTime;
    current_ = saved_;
  }
}

void ControllerModel::Receive(std::string_view bytes, Clock::time_point now) {
  // Bytes that arrive during the restart are discarded, not queued, so the host's early commands
  // are lost.
  if (restarting_ && now < restartEnds_) return;
  if (options_.kind == Kind::kMute) return;
  // The echo device queues raw chunks rather than lines, due at once, and Run returns them
  // unchanged.
  if (options_.kind == Kind::kEcho) {
    pending_.push_back({std::string(bytes), false, now});
    return;
  }
  for (const char byte : bytes) TakeByte(byte, now);
}

// ESC makes the next byte data; an unescaped CR or LF ends the line, and a
// line that begins with two unescaped '+' is a command.
void ControllerModel::TakeByte(char byte, Clock::time_point now) {
  if (escape_) {
    // Marking a line whose first byte was escaped keeps an escaped '+' from starting a command.
    if (line_.empty()) lineEscapedAtStart_ = true;
    line_ += byte;
    escape_ = false;
  } else if (byte == kEsc) {
    escape_ = true;
  } else if (byte == kCr || byte == kLf) {
    EndLine(now);
  } else {
    line_ += byte;
  }
}

// Empty lines, such as the LF after a CR, are dropped. A line is due one round trip after it
// arrives, but never before the previous line, so lines keep their order and a burst runs back to
// back. With a 10 ms round trip and lastDue_ at 25 ms, a line arriving at 20 is due at 30 and adds
// 5 ms of simulated time; a line arriving at 40 is due at 50 and adds 10 ms.
void ControllerModel::EndLine(Clock::time_point now) {
  if (!line_.empty()) {
    const bool command = !lineEscapedAtStart_ && line_.rfind("++", 0) == 0;
    const auto start = std::max(now, lastDue_);
    const auto due = std::max(now + options_.roundTrip, lastDue_);
    if (due > start) counters_.simulatedTime += due - start;
    lastDue_ = due;
    pending_.push_back({line_, command, due});
    ++counters_.lines;
    if (command) ++counters_.commands;
  }
  line_.clear();
  lineEscapedAtStart_ = false;
}

// Only the front line is checked, because due times never decrease. During a read on an idle link,
// the next event is the time-out if the talker was silent, otherwise the next byte's slot. When
// nothing applies, the result is time_point::max().
Clock::time_point ControllerModel::NextEvent(bool linkIdle) const {
  auto next = Clock::time_point::max();
  if (restarting_) next = restartEnds_;
  if (!pending_.empty()) next = std::min(next, pending_.front().due);
  if (reading_ && linkIdle) {
    const auto timeout = waitingSince_ + std::chrono::milliseconds(current_.readTimeoutMs);
    next = std::min(next, talkerSilent_ ? timeout : nextByteAt_);
  }
  return next;
}

void ControllerModel::Run(Clock::time_point now, std::string& out, bool linkIdle) {
  if (restarting_) {
    if (now < restartEnds_) return;
    restarting_ = false;
    // The greeting goes out once the restart has passed, before any queued line is run.
    if (options_.greeting && IsAr488()) Reply(out, "AR488 ready (controller).");
  }
  if (options_.kind == Kind::kEcho) {
    for (; !pending_.empty(); pending_.pop_front()) out += pending_.front().text;
    return;
  }
  // A command stops a read that is under way; data waits until it ends.
  while (!pending_.empty() && pending_.front().due <= now && (!reading_ || pending_.front().command)) {
    if (reading_) StopRead("stopped");
    // The line is copied before pop_front destroys it.
    const Line line = pending_.front();
    pending_.pop_front();
    Execute(line, now, out);
  }
  // The read steps after the commands, so a read that ++read or ++auto has just started can take
  // bytes in the same Run.
  if (reading_) StepRead(now, out, linkIdle);
}

void ControllerModel::Reply(std::string& out, const std::string& text) {
  out += text;
  out += "\r\n";
  counters_.bytesToHost += static_cast<std::int64_t>(text.size()) + 2;
}

void ControllerModel::Execute(const Line& line, Clock::time_point now, std::string& out) {
  if (!line.command) {
    // In device mode, data lines are dropped.
    if (current_.mode != 1) return;
    SendToInstrument(line.text, now);
    return;
  }
  // "++read eoi" gives the name "read" and the parameters "eoi"; "++ver" gives empty parameters.
  const std::string_view text = std::string_view(line.text).substr(2);
  const auto blank = text.find(' ');
  const std::string_view name = text.substr(0, blank);
  const std::string_view parameters =
      blank == std::string_view::npos ? std::string_view() : Trimmed(text.substr(blank));
  Command(name, parameters, now, out);
}

void ControllerModel::SendToInstrument(const std::string& data, Clock::time_point now) {
  static constexpr const char* kTerminators[] = {"\r\n", "\r", "\n", ""};
  // eos is clamped to 0..3 to index the terminator, and eos 3 appends nothing.
  const std::string bytes = data + kTerminators[std::clamp(current_.eos, 0, 3)];
  bus_.Listen(current_.address, bytes);
  busLog_.push_back("listen " + std::to_string(current_.address) + " " + Hex(bytes) + (current_.eoi ? " EOI" : ""));
  // With ++auto 1, every write is followed by a read until EOI.
  if (current_.autoRead == 1) StartRead(ReadEnd::kEoi, 0, now);
}

// Commands are checked in this order: ver, savecfg, the settings, rst, then the controller-only
// commands.
void ControllerModel::Command(std::string_view name, std::string_view parameters, Clock::time_point now,
                              std::string& out) {
  if (name == "ver") return Reply(out, Version());
  if (name == "savecfg") {
    if (IsAr488()) {
      // AR488 writes all its settings at every ++savecfg, whatever follows it.
      saved_ = current_;
      ++counters_.eepromWrites;
    } else if (parameters.empty()) {
      Reply(out, savingOnChange_ ? "1" : "0");
    } else if (const auto value = Number(parameters); value && (*value == 0 || *value == 1)) {
      savingOnChange_ = *value == 1;
    }
    return;
  }
  if (Setting(name, parameters, out)) return;
  if (name == "rst") {
    // rst reloads the saved settings and drops a read without logging its end.
    current_ = saved_;
    reading_ = false;
    return;
  }
  const bool controllerCommand = name == "read" || name == "clr" || name == "loc" || name == "trg" || name == "spoll" ||
                                 name == "ifc" || name == "llo" || name == "srq";
  if (!controllerCommand) {
    // A Prologix ignores unknown commands silently.
    if (IsAr488()) Reply(out, "Unrecognized command");
    return;
  }
  // This check comes after the unknown-command check, so an AR488 in device mode still reports
  // unknown names.
  if (current_.mode != 1) return;
  const std::string address = std::to_string(current_.address);
  if (name == "read") {
    if (parameters.empty()) return StartRead(ReadEnd::kNone, 0, now);
    if (parameters == "eoi") return StartRead(ReadEnd::kEoi, 0, now);
    // A numeric parameter from 0 to 255 reads until that byte; any other parameter starts no read.
    if (const auto character = Number(parameters); character && *character >= 0 && *character < 256) {
      return StartRead(ReadEnd::kCharacter, *character, now);
    }
  } else if (name == "clr") {
    bus_.DeviceClear(current_.address);
    busLog_.push_back("clear " + address);
  } else if (name == "loc") {
    busLog_.push_back("local " + address);
  } else if (name == "trg") {
    busLog_.push_back("trigger " + address);
  } else if (name == "spoll") {
    // The recorder never asks for service.
    Reply(out, "0");
  } else if (name == "srq") {
    Reply(out, "0");
  } else {
    // ifc and llo are only logged, by name.
    busLog_.push_back(std::string(name));
  }
}

// The settings commands: a value sets, none asks.
bool ControllerModel::Setting(std::string_view name, std::string_view parameters, std::string& out) {
  struct Entry {
    const char* name;
    int Settings::*field;
    int low;
    int high;
  };
  const int longestTimeout = IsAr488() ? 32000 : 3000;
  const Entry entries[] = {
      {"mode", &Settings::mode, 0, 1},
      {"addr", &Settings::address, 0, 30},
      {"auto", &Settings::autoRead, 0, 1},
      {"eoi", &Settings::eoi, 0, 1},
      {"eos", &Settings::eos, 0, 3},
      {"eot_enable", &Settings::eotEnable, 0, 1},
      {"eot_char", &Settings::eotChar, 0, 255},
      {"read_tmo_ms", &Settings::readTimeoutMs, 1, longestTimeout},
  };
  for (const Entry& entry : entries) {
    if (name != entry.name) continue;
    // The pointer to member picks the field of current_ that this entry names.
    int& value = current_.*entry.field;
    if (parameters.empty()) {
      Reply(out, std::to_string(value));
    } else if (const auto number = Number(parameters.substr(0, parameters.find(' ')));
               number && *number >= entry.low && *number <= entry.high) {
      value = *number;
      Changed();
    } else if (IsAr488()) {
      Reply(out, "Invalid parameter");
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

// Starting a read clears talkerSilent_ and restarts the time-out clock. nextByteAt_ keeps the pace
// left by earlier reads.
void ControllerModel::StartRead(ReadEnd end, int character, Clock::time_point now) {
  reading_ = true;
  talkerSilent_ = false;
  readEnd_ = end;
  readCharacter_ = character;
  waitingSince_ = now;
  busLog_.push_back("talk " + std::to_string(current_.address));
}

void ControllerModel::StopRead(const char* why) {
  reading_ = false;
  busLog_.push_back(std::string("read ends: ") + why);
}

// The firmware holds one byte: it takes the next from the bus only when the
// link has taken the last, and its time-out runs only while it waits for
// the talker.
void ControllerModel::StepRead(Clock::time_point now, std::string& out, bool linkIdle) {
  // While bytes are still on the link or already in `out` from this Run, no byte is taken. The
  // time-out restarts so that it counts only the wait for the talker.
  if (!linkIdle || !out.empty()) {
    waitingSince_ = now;
    return;
  }
  // The link's pace is kept on the whole: bytes late for a turn of the
  // emulator go in the next, but an idle link saves up no time.
  if (options_.byteTime.count() > 0 && nextByteAt_ + static_cast<int>(kChipFifo) * options_.byteTime < now)
    nextByteAt_ = now;
  // At most kChipFifo bytes are taken per step, each only once its slot has come.
  for (std::size_t taken = 0; reading_ && taken < kChipFifo && now >= nextByteAt_; ++taken) {
    const auto byte = bus_.Peek(current_.address);
    talkerSilent_ = !byte;
    if (!byte) {
      // The time-out counts from the read's start or the last byte taken.
      if (now - waitingSince_ >= std::chrono::milliseconds(current_.readTimeoutMs)) StopRead("time-out");
      return;
    }
    bus_.Take();
    out += static_cast<char>(byte->value);
    ++counters_.bytesToHost;
    waitingSince_ = now;
    if (options_.byteTime.count() > 0) {
      nextByteAt_ += options_.byteTime;
      counters_.simulatedTime += options_.byteTime;
    }
    // An AR488 set to ++eoi 1 ends every read at EOI, as with ++read eoi.
    const bool eoiEnds = byte->eoi && (readEnd_ == ReadEnd::kEoi || (IsAr488() && current_.eoi == 1));
    if (eoiEnds) {
      // The eot character follows only a byte whose EOI ends the read; a read until a character
      // never adds it.
      if (current_.eotEnable == 1) out += static_cast<char>(current_.eotChar);
      StopRead("EOI");
    } else if (readEnd_ == ReadEnd::kCharacter && byte->value == readCharacter_) {
      StopRead("character");
    }
  }
}

}  // namespace prologix_emulator

#include "drivers/prologix/controller.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "drivers/prologix/escaping.h"

namespace prologix {

namespace {

using std::chrono::milliseconds;

// A Prologix takes ++read_tmo_ms from 1 to 3000; an AR488 takes more, but
// the host waits out longer time-outs by asking again anyway.
constexpr int kLongestControllerTimeoutMs = 3000;
// Beyond the instrument's time-out, for the link's own delay.
constexpr milliseconds kLinkAllowance{100};
// A controller that has stopped reading answers a command within this.
constexpr milliseconds kAnswerLimit{2000};
// However long the bytes of an interrupted read keep coming, the answer
// must come within this; a controller that cannot be stopped is broken.
constexpr milliseconds kStopLimit{10000};
constexpr milliseconds kWriteLimit{2000};
// A pause in a read's bytes of at least this (and of twice the longest one
// seen in it) means the read has ended; at most the longer one, so that a
// single hiccup of the computer does not slow every read after it.
constexpr milliseconds kShortestEndingPause{2};
constexpr milliseconds kLongestEndingPause{100};
// Reads in a row that ended at the program's count before the next ones
// are taken to end there too.
constexpr int kEndingsBeforeNoWait = 8;
// An AR488 keeps at most 128 bytes of a line; data longer than this goes
// in several lines, EOI only with the last byte.
constexpr std::size_t kDataBytesPerLine = 100;
// After an Arduino's restart, earlier questions may still be answered.
constexpr milliseconds kQuietAfterRestart{100};

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// A Prologix answers "Prologix GPIB-USB Controller version 6.107", an AR488
// "AR488 GPIB controller, ver. 0.51.09, 20/06/2022" or a text its owner set
// (AR488's manual advises one with "version 6" in it). A device that only
// echoes what it gets is not a controller.
bool IsVersionAnswer(std::string_view line) {
  const std::string lower = Lowercase(line);
  if (lower.find("++ver") != std::string::npos) return false;
  return lower.find("version") != std::string::npos || lower.find("ver.") != std::string::npos;
}

// Only a Prologix writes its settings to its EEPROM as they change, unless
// told not to; an AR488 takes any ++savecfg as an order to write them.
bool IsPrologix(std::string_view version) { return Lowercase(version).find("prologix") != std::string::npos; }

// What the device said, fit for one line of a message.
std::string Quoted(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 60)) {
    shown += (c >= ' ' && c <= '~') ? c : (c == '\n' || c == '\r' ? ' ' : '?');
  }
  return "\"" + shown + (text.size() > 60 ? "...\"" : "\"");
}

int ControllerTimeoutMs(std::chrono::microseconds timeout) {
  const auto ms = (timeout.count() + 999) / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, kLongestControllerTimeoutMs));
}

// Where `answer` stands in `text` as a line of its own, and where that line
// ends; nullopt while it has not arrived whole.
std::optional<std::pair<std::size_t, std::size_t>> FindAnswerLine(const std::string& text, std::string_view answer) {
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(answer, from);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t after = at + answer.size();
    if (after < text.size() && text[after] == '\n') return std::make_pair(at, after + 1);
    if (after + 1 < text.size() && text[after] == '\r' && text[after + 1] == '\n') return std::make_pair(at, after + 2);
    from = at + 1;
  }
}

}  // namespace

Controller::Controller(std::unique_ptr<Link> link) : link_(std::move(link)) {}

void Controller::SendLine(std::string_view line) {
  std::string bytes(line);
  bytes += '\n';
  link_->Write(bytes, Clock::now() + kWriteLimit);
  ++linesSent_;
}

void Controller::Start(const StartupTimes& times) {
  const auto begin = Clock::now();
  const auto limit = begin + times.limit;
  std::string seen;
  int asked = 0;
  while (version_.empty() && Clock::now() < limit) {
    SendLine("++ver");
    const auto until = std::min(limit, ++asked == 1 ? begin + times.firstAnswer : Clock::now() + times.askAgainEvery);
    while (auto line = AwaitLine(until, &seen)) {
      if (IsVersionAnswer(*line)) {
        version_ = *line;
        break;
      }
    }
  }
  if (version_.empty()) {
    seen += unread_;
    if (seen.find_first_not_of(" \r\n") == std::string::npos) {
      throw LinkError(PortName() +
                      " does not answer ++ver: check that it is the Prologix or AR488 GPIB adapter, that it is "
                      "plugged in and powered, and for an AR488 that it runs at 115200 baud");
    }
    throw LinkError(PortName() + " answers " + Quoted(seen) +
                    ", not as a Prologix-compatible GPIB controller: name the port of the GPIB adapter instead");
  }
  if (asked > 1) DropUntilQuiet(kQuietAfterRestart, limit + kAnswerLimit);
  Configure();
}

void Controller::Configure() {
  // First, so that none of the settings below is written to the EEPROM.
  if (IsPrologix(version_)) SendLine("++savecfg 0");
  for (const char* command : {"++mode 1", "++auto 0", "++eoi 1", "++eos 3", "++eot_enable 0"}) SendLine(command);
  eoi_ = true;
  // Whatever the controller said before this answer is not for the program.
  Finish();
}

void Controller::SelectAddress(const Address& address) {
  if (listening_ == address) return;
  StopReading();
  // Appended piece by piece: "text" + std::to_string(...) draws a false
  // -Wrestrict warning from MinGW-w64's GCC 12.
  std::string command = "++addr ";
  command += std::to_string(address.primary);
  if (address.secondary != 0) {
    command += ' ';
    command += std::to_string(address.secondary);
  }
  SendLine(command);
  listening_ = address;
}

void Controller::SetReadTimeout(int milliseconds) {
  if (readTimeoutMs_ == milliseconds) return;
  StopReading();
  SendLine("++read_tmo_ms " + std::to_string(milliseconds));
  readTimeoutMs_ = milliseconds;
}

void Controller::SetEoi(bool on) {
  if (eoi_ == on) return;
  StopReading();
  SendLine(on ? "++eoi 1" : "++eoi 0");
  eoi_ = on;
}

void Controller::StartRead() {
  SendLine("++read eoi");
  reading_ = true;
  talker_ = *listening_;
  readSent_ = Clock::now();
  lastByte_.reset();
  longestPause_ = {};
  talksOn_ = false;
}

// The read's bytes still on their way belong to its address; the answer to
// ++ver marks where they end, and the command stops a read that would go
// on for ever.
void Controller::StopReading() {
  if (!reading_) return;
  reading_ = false;
  std::string rest;
  SendLine("++ver");
  AwaitAnswer(version_, &rest);
  readAhead_[talker_] += rest;
}

Controller::ReadOutcome Controller::Read(const Address& address, char* buffer, std::size_t count,
                                         std::chrono::microseconds timeout) {
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  std::string& ahead = readAhead_[address];
  if (ahead.size() < count) Gather(ahead, count, Clock::now() + timeout + kLinkAllowance);
  const std::size_t served = std::min(count, ahead.size());
  std::copy_n(ahead.data(), served, buffer);
  ahead.erase(0, served);
  return {served, served < count};
}

void Controller::Gather(std::string& ahead, std::size_t count, Clock::time_point deadline) {
  waitBegan_ = Clock::now();
  if (reading_ && !ReadGoesOn(ahead, count)) reading_ = false;
  while (ahead.size() < count) {
    if (!reading_) StartRead();
    if (Receive(ahead, std::min(deadline, EndOfReadWait())) > 0) continue;
    if (Clock::now() >= deadline) return;
    // Ended: at EOI, or at the controller's own time-out.
    reading_ = false;
  }
  if (ahead.size() > count) talksOn_ = true;
}

// Whether the last read is still running. It is when it went on past what
// was asked of it before; it is not when it gave exactly that, unless more
// arrives within the link's usual pause. An instrument whose reads have
// ended at the program's counts time after time (EOI after every record)
// is not waited for any more: were a read still running, the next ++read
// would stop it between two bytes and the rest would come to that one.
bool Controller::ReadGoesOn(std::string& ahead, std::size_t count) {
  if (ahead.size() >= count || talksOn_) return true;
  if (readsEndedAtCount_ >= kEndingsBeforeNoWait) return false;
  const auto grace = std::min<Clock::duration>(2 * usualPause_, kLongestEndingPause);
  if (Receive(ahead, Clock::now() + grace) == 0) {
    ++readsEndedAtCount_;
    return false;
  }
  readsEndedAtCount_ = 0;
  talksOn_ = true;
  return true;
}

Clock::time_point Controller::EndOfReadWait() const {
  // The controller waits its ++read_tmo_ms for the first byte.
  if (!lastByte_) return readSent_ + milliseconds(readTimeoutMs_) + kLinkAllowance;
  const auto pause = std::clamp<Clock::duration>(2 * longestPause_, kShortestEndingPause, kLongestEndingPause);
  return std::max(*lastByte_, waitBegan_) + pause;
}

std::size_t Controller::Receive(std::string& into, Clock::time_point until) {
  char chunk[4096];
  const std::size_t got = link_->ReadSome(chunk, sizeof chunk, until);
  if (got == 0) return 0;
  into.append(chunk, got);
  if (reading_) {
    const auto now = Clock::now();
    if (lastByte_) {
      const auto pause = now - std::max(*lastByte_, waitBegan_);
      longestPause_ = std::max(longestPause_, pause);
      // A moving average: one hiccup of the computer fades out.
      usualPause_ = (3 * usualPause_ + pause) / 4;
    }
    lastByte_ = now;
  }
  return got;
}

void Controller::AwaitAnswer(std::string_view answer, std::string* before) {
  const auto hardLimit = Clock::now() + kStopLimit;
  auto quietLimit = Clock::now() + kAnswerLimit;
  for (;;) {
    if (const auto line = FindAnswerLine(unread_, answer)) {
      if (before != nullptr) before->assign(unread_, 0, line->first);
      // Nothing was asked after this answer: what follows it is stray.
      unread_.clear();
      return;
    }
    const auto until = std::min(quietLimit, hardLimit);
    if (Clock::now() >= until) {
      throw LinkError(PortName() +
                      " stopped answering the GPIB controller's commands: unplug the adapter, plug "
                      "it in again and try again");
    }
    if (Receive(unread_, until) > 0) quietLimit = Clock::now() + kAnswerLimit;
  }
}

std::optional<std::string> Controller::AwaitLine(Clock::time_point until, std::string* seen) {
  for (;;) {
    if (const auto end = unread_.find('\n'); end != std::string::npos) {
      std::string line = unread_.substr(0, end);
      unread_.erase(0, end + 1);
      if (seen != nullptr) *seen += line + '\n';
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (Clock::now() >= until || Receive(unread_, until) == 0) return std::nullopt;
  }
}

void Controller::DropUntilQuiet(std::chrono::milliseconds quiet, Clock::time_point limit) {
  unread_.clear();
  std::string dropped;
  while (Clock::now() < limit && Receive(dropped, std::min(limit, Clock::now() + quiet)) > 0) dropped.clear();
}

void Controller::Write(const Address& address, std::string_view data, bool endWithEoi) {
  SelectAddress(address);
  StopReading();
  // What the instrument had not yet sent on any address may change with
  // what it is told: the next read asks it afresh.
  for (auto& [unused, ahead] : readAhead_) ahead.clear();
  for (std::size_t at = 0; at < data.size(); at += kDataBytesPerLine) {
    const std::string_view part = data.substr(at, kDataBytesPerLine);
    SetEoi(endWithEoi && at + part.size() == data.size());
    SendLine(EscapeData(part));
  }
}

void Controller::Clear(const Address& address) {
  SelectAddress(address);
  StopReading();
  SendLine("++clr");
  readAhead_[address].clear();
}

void Controller::GoToLocal(const Address& address) {
  SelectAddress(address);
  StopReading();
  SendLine("++loc");
  readAhead_.erase(address);
}

void Controller::Trigger(const Address& address) {
  SelectAddress(address);
  StopReading();
  SendLine("++trg");
}

std::optional<unsigned char> Controller::SerialPoll(const Address& address, std::chrono::microseconds timeout) {
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  StopReading();
  SendLine("++spoll");
  if (const auto line = AwaitLine(Clock::now() + timeout + kLinkAllowance, nullptr)) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), value);
    if (error == std::errc() && end == line->data() + line->size() && value <= 255) {
      return static_cast<unsigned char>(value);
    }
  }
  // An answer that comes late must not be taken for data.
  SendLine("++ver");
  AwaitAnswer(version_, nullptr);
  return std::nullopt;
}

void Controller::Finish() {
  StopReading();
  SendLine("++ver");
  AwaitAnswer(version_, nullptr);
}

std::size_t Controller::ReadAhead(const Address& address) const {
  const auto found = readAhead_.find(address);
  return found == readAhead_.end() ? 0 : found->second.size();
}

}  // namespace prologix

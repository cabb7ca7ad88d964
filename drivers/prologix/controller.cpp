#include "drivers/prologix/controller.h"

#include <algorithm>
#include <charconv>

#include "drivers/prologix/escaping.h"

namespace prologix {

namespace {

using std::chrono::milliseconds;

// A Prologix takes ++read_tmo_ms from 1 to 3000; an AR488 takes more, but
// a longer time-out of the program's is waited out by reading again.
constexpr int kLongestControllerTimeoutMs = 3000;
// What the controller waits on the bus before the program has said: no
// command ever runs with what an earlier user left in its EEPROM (an
// AR488 takes up to 32 s).
constexpr int kStartTimeoutMs = 1000;
// The link's worst delay either way, with room to spare: a USB chip holds
// bytes up to 16 ms, a busy computer more.
constexpr milliseconds kLinkAllowance{250};
// A controller that is not busy on the bus answers a question within this.
constexpr milliseconds kAnswerLimit{2000};
constexpr milliseconds kWriteLimit{2000};
// AR488_GPIBbus.cpp, writeByte() and readByte(): every byte on the bus,
// the addressing bytes included, may wait the whole ++read_tmo_ms for the
// instrument's handshake. ++clr, ++loc and a data line address the
// instrument with up to seven command bytes (unlisten, untalk, its
// addresses, the command, unlisten and untalk again).
constexpr std::size_t kAddressingBytes = 7;
// What a controller keeps of what it has not yet taken while it is busy:
// an AR488 on an Arduino, 63 bytes. The fence's room is kept free.
constexpr std::string_view kFence = "++ver";
constexpr std::size_t kControllerKeeps = 63;
constexpr std::size_t kLineRoom = kControllerKeeps - (kFence.size() + 1);
// A read that has not ended after this much more, two of the recorder's
// blocks, or this long, once the driver needs the controller back, never
// will: the instrument talks on.
constexpr std::size_t kLongestOutput = 64 * 1024;
constexpr milliseconds kLongestEnding{30000};

int ControllerTimeoutMs(std::chrono::microseconds timeout) {
  const auto ms = (timeout.count() + 999) / 1000;
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, kLongestControllerTimeoutMs));
}

// What the device said, fit for one line of a message.
std::string Quoted(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, 60)) {
    shown += (c >= ' ' && c <= '~') ? c : (c == '\n' || c == '\r' ? ' ' : '?');
  }
  return "\"" + shown + (text.size() > 60 ? "...\"" : "\"");
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A line of AR488's ++help (AR488.ino, help_h(): "++addr: [P] ..."), or
// its answer to a command it does not know.
bool Ar488HelpLine(std::string_view line) {
  return line == "Unrecognized command" || (StartsWith(line, "++") && line.find(": [") != std::string_view::npos);
}

}  // namespace

Controller::Controller(std::unique_ptr<Link> link) : link_(std::move(link)) {}

// ---- Lines out, and what is known done ----

// A line of the start-up, before the controller's answers are understood.
void Controller::Ask(std::string_view line) {
  link_->Write(std::string(line) + '\n', Clock::now() + kWriteLimit);
  ++linesSent_;
}

void Controller::SendLine(std::string_view line, LineKind kind, std::size_t busBytes) {
  std::string bytes(line);
  bytes += '\n';
  MakeRoomFor(bytes.size(), kind);
  link_->Write(bytes, Clock::now() + kWriteLimit);
  ++linesSent_;
  unconfirmed_.push_back({bytes.size(), kind, milliseconds(readTimeoutMs_) * static_cast<int>(busBytes)});
  unconfirmedBytes_ += bytes.size();
  if (kind == LineKind::kFence) router_.FenceAsked();
}

// Lines wait for the controller to confirm earlier ones until they fit in
// what it keeps. Only one read is ever under way, and nothing but the
// fence is sent behind it.
void Controller::MakeRoomFor(std::size_t bytes, LineKind kind) {
  const std::size_t room = kind == LineKind::kFence ? kControllerKeeps : kLineRoom;
  while (unconfirmedBytes_ + bytes > room && !unconfirmed_.empty()) AwaitFence();
}

// The controller has done the lines up to the first of `upTo`'s kind.
void Controller::Confirm(LineKind upTo) {
  while (!unconfirmed_.empty()) {
    const SentLine line = unconfirmed_.front();
    unconfirmed_.pop_front();
    unconfirmedBytes_ -= line.bytes;
    if (line.kind == upTo) return;
  }
}

// How long the controller may stay silent before it is taken for gone:
// an answer's time, the reads' time-outs, and what the lines not yet done
// may take on the bus.
milliseconds Controller::QuietLimit() const {
  milliseconds limit = kAnswerLimit + router_.ReadTimeouts();
  for (const SentLine& line : unconfirmed_) limit += line.busTime;
  return limit;
}

// ---- Start-up ----

void Controller::Start(const StartupTimes& times) {
  Identify(times);
  FindFamily();
  if (firmware_.family == Family::kAr488) {
    CheckAr488();
    if (echoes_) TurnVerboseOff();
  }
  Configure();
}

// The version is the same answer twice in a row to ++ver: a boot banner,
// a greeting or the tail of an earlier run is not. The asks follow
// StartupTimes.
void Controller::Identify(const StartupTimes& times) {
  const auto begin = Clock::now();
  const auto limit = begin + times.limit;
  auto gap = times.quietGap;
  bool boardPrinted = false;
  std::optional<std::string> candidate;
  Ask(kFence);
  auto askedAt = begin;
  auto nextAsk = begin + gap;
  while (Clock::now() < limit) {
    const auto line = AwaitLine(std::min(nextAsk, limit));
    const auto now = Clock::now();
    if (!line) {
      if (now >= limit) break;
      // Nothing: a bootloader may still hold the port. Each ask keeps an
      // stk500v2 there longer, so the gaps grow; a board that prints runs
      // something that does not mind being asked.
      Ask(kFence);
      askedAt = now;
      if (!boardPrinted) gap *= 2;
      nextAsk = now + (boardPrinted ? times.firstAnswer : gap);
      continue;
    }
    heard_ += *line + '\n';
    boardPrinted = true;
    const std::string answer = CleanedAnswer(*line);
    if (CanBeVersionAnswer(answer)) {
      if (answer == candidate) {
        firmware_.versionAnswer = answer;
        router_.SetFence(answer, router_.PreviousLineEnd());
        return;
      }
      candidate = answer;
    } else if (now - askedAt < times.firstAnswer) {
      continue;  // an echo, or a greeting, with an ask already on its way
    }
    Ask(kFence);
    askedAt = now;
    nextAsk = now + times.firstAnswer;
  }
  const std::string all = heard_ + router_.TakeLine().value_or("");
  if (all.find_first_not_of(" \r\n") == std::string::npos) {
    throw LinkError(PortName() +
                    " does not answer ++ver: check that it is the Prologix or AR488 GPIB adapter, that it is "
                    "plugged in and powered, and for an AR488 that it runs at 115200 baud");
  }
  throw LinkError(PortName() + " answers " + Quoted(all) +
                  ", not as a Prologix-compatible GPIB controller: name the port of the GPIB adapter instead");
}

// Which controller it is, known by what it does, not by the name it gives:
// an AR488 may answer ++ver with any text its owner set. An answer that is
// AR488's own says so; one that is not a Prologix's comes from a
// controller that is not one, which may be asked ++ver real (an AR488
// then gives its own version whatever its ++ver says); one that is a
// Prologix's is asked ++help, which the Prologix manual lists and which an
// AR488 answers in its own form. Every question is followed by ++eoi,
// which every controller answers with 0 or 1: what came before it, answers
// to earlier asks still on their way included, is drained.
void Controller::FindFamily() {
  const std::string& answer = firmware_.versionAnswer;
  std::string lines;
  if (const auto version = Ar488VersionIn(answer)) {
    firmware_.family = Family::kAr488;
    firmware_.ar488Version = *version;
    AskAndCollect("");
    return;
  }
  if (StartsWith(answer, "Prologix")) {
    bool ar488 = false;
    const std::string help = AskAndCollect("++help");
    for (std::size_t at = 0; at < help.size();) {
      const std::size_t end = help.find('\n', at);
      if (Ar488HelpLine(std::string_view(help).substr(at, end - at))) ar488 = true;
      at = end == std::string::npos ? help.size() : end + 1;
    }
    if (!ar488) return;
    firmware_.family = Family::kAr488;
  }
  const std::string real = AskAndCollect("++ver real");
  for (std::size_t at = 0; at < real.size();) {
    const std::size_t end = real.find('\n', at);
    if (const auto version = Ar488VersionIn(real.substr(at, end - at))) {
      firmware_.family = Family::kAr488;
      firmware_.ar488Version = *version;
    }
    at = end == std::string::npos ? real.size() : end + 1;
  }
}

// The answer lines, cleaned, to `question` (none when empty), up to the
// answer of ++eoi asked behind it.
std::string Controller::AskAndCollect(std::string_view question) {
  if (!question.empty()) Ask(question);
  Ask("++eoi");
  const auto until = Clock::now() + kAnswerLimit;
  std::string collected;
  for (;;) {
    const auto line = AwaitLine(until);
    if (!line) {
      throw LinkError(PortName() + " answers " + Quoted(heard_ + collected) +
                      ", not as a Prologix-compatible GPIB controller: name the port of the GPIB adapter instead");
    }
    const std::string answer = CleanedAnswer(*line);
    if (answer == "0" || answer == "1") return collected;
    if (answer == "++eoi" || (!question.empty() && answer == question)) echoes_ = true;
    collected += answer + '\n';
  }
}

void Controller::CheckAr488() {
  if (!VersionBefore(firmware_.ar488Version, kFirstAr488WithEoiOnTheLastByte)) return;
  throw LinkError(PortName() + ": the AR488 there runs firmware " + firmware_.ar488Version +
                  ", which raises EOI after the last byte it writes instead of with it, so the recorder would "
                  "never take a command: update the AR488 to version " +
                  std::string(kFirstAr488WithEoiOnTheLastByte) + " or later");
}

// An AR488 left in verbose mode echoes what it is sent and adds prompts
// to its answers, and to what it reads. ++verbose turns it over.
void Controller::TurnVerboseOff() {
  for (int turns = 0; turns < 2; ++turns) {
    Ask("++verbose");
    const auto until = Clock::now() + kAnswerLimit;
    std::string answer;
    while (answer != "Verbose: OFF" && answer != "Verbose: ON") {
      const auto line = AwaitLine(until);
      if (!line) StoppedAnswering();
      answer = CleanedAnswer(*line);
    }
    if (answer == "Verbose: OFF") return;
  }
  throw LinkError(PortName() + ": the AR488 there stays in verbose mode: send it ++verbose in a terminal, then try again");
}

void Controller::Configure() {
  // First, so that none of the settings below is written to the EEPROM; an
  // AR488 would write them all at once.
  if (firmware_.family == Family::kPrologix) SendLine("++savecfg 0");
  // An AR488 takes ++read_tmo_ms in controller mode only; ++mode 1 itself
  // waits on no handshake.
  SendLine("++mode 1");
  SetReadTimeout(kStartTimeoutMs);
  for (const char* command : {"++auto 0", "++eoi 1", "++eos 3", "++eot_enable 1"}) SendLine(command);
  SendLine("++eot_char " + std::to_string(static_cast<int>(kEotByte)));
  // No handshake words among the bytes read, no polls of its own.
  if (firmware_.family == Family::kAr488) {
    for (const char* command : {"++flags 0", "++srqauto 0"}) SendLine(command);
  }
  eoi_ = true;
  listening_.reset();
  router_.SetReadsExpire(firmware_.family == Family::kPrologix, kLinkAllowance);
  // Whatever the controller said before this answer is not for the program.
  AwaitFence();
}

// ---- Settings in use ----

void Controller::SelectAddress(const Address& address) {
  if (listening_ == address) return;
  EndReads();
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
  EndReads();
  SendLine("++read_tmo_ms " + std::to_string(milliseconds));
  readTimeoutMs_ = milliseconds;
}

void Controller::SetEoi(bool on) {
  if (eoi_ == on) return;
  EndReads();
  SendLine(on ? "++eoi 1" : "++eoi 0");
  eoi_ = on;
}

// ---- Reads ----

Controller::ReadOutcome Controller::Read(const Address& address, char* buffer, std::size_t count,
                                         std::chrono::microseconds timeout) {
  if (count == 0) return {};
  if (router_.Reading() && router_.Talker() != address) EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  const auto deadline = Clock::now() + timeout + kLinkAllowance;
  Received& got = router_.Of(address);
  for (;;) {
    router_.Sort(Clock::now());
    for (int ended = router_.TakeEndedReads(); ended > 0; --ended) Confirm(LineKind::kRead);
    // A read that has given exactly the count still tells whether EOI came
    // with its last byte: with the next byte, or the EOT byte, or its end.
    const bool idle = !router_.Reading();
    if (got.EndWithin(count) || got.Size() > count || (got.Size() == count && idle)) break;
    if (idle) StartRead(address);
    if (Clock::now() >= deadline) break;
    Pump(deadline);
  }
  const Received::Taken taken = got.Take(buffer, count);
  return {taken.count, taken.end, !taken.end && taken.count < count};
}

void Controller::StartRead(const Address& address) {
  // With ++eoi 1 an AR488 ends every read at EOI.
  const std::string_view command = firmware_.family == Family::kAr488 && eoi_ == true ? "++read" : "++read eoi";
  SendLine(command, LineKind::kRead);
  router_.ReadAsked(address, milliseconds(readTimeoutMs_), Clock::now());
}

// Before anything but the fence goes to the controller. An AR488 is asked
// the fence behind its read; a Prologix is left alone until its read ends.
void Controller::EndReads() {
  if (!router_.Reading()) return;
  if (firmware_.family == Family::kAr488) return AwaitFence();
  router_.ResetBytesForReads();
  const auto start = Clock::now();
  while (router_.Reading()) {
    if (router_.BytesForReads() > kLongestOutput || Clock::now() - start > kLongestEnding) NeverEnds();
    Pump(std::min(router_.ReadExpiry().value_or(start + kLongestEnding), start + kLongestEnding));
  }
}

// The fence's answer comes once the controller has done everything asked
// before it, reads included.
void Controller::AwaitFence() {
  if (!router_.FenceOnItsWay()) SendLine(kFence, LineKind::kFence);
  const auto start = Clock::now();
  auto quietUntil = start + QuietLimit();
  router_.ResetBytesForReads();
  for (;;) {
    router_.Sort(Clock::now());
    for (int ended = router_.TakeEndedReads(); ended > 0; --ended) Confirm(LineKind::kRead);
    if (router_.TakeFenceAnswer()) {
      Confirm(LineKind::kFence);
      return;
    }
    if (Clock::now() >= quietUntil) StoppedAnswering();
    if (router_.Reading() &&
        (router_.BytesForReads() > kLongestOutput || Clock::now() - start > kLongestEnding)) {
      NeverEnds();
    }
    const std::size_t before = router_.Unsorted() + router_.BytesForReads();
    Pump(quietUntil);
    if (router_.Unsorted() + router_.BytesForReads() != before) quietUntil = Clock::now() + QuietLimit();
  }
}

void Controller::Pump(Clock::time_point until) {
  if (const auto expiry = router_.ReadExpiry()) until = std::min(until, *expiry);
  char chunk[4096];
  const std::size_t got = link_->ReadSome(chunk, sizeof chunk, until);
  router_.Add(std::string_view(chunk, got), Clock::now());
  for (int ended = router_.TakeEndedReads(); ended > 0; --ended) Confirm(LineKind::kRead);
}

std::optional<std::string> Controller::AwaitLine(Clock::time_point until) {
  for (;;) {
    if (auto line = router_.TakeLine()) return line;
    if (Clock::now() >= until) return std::nullopt;
    char chunk[4096];
    const std::size_t got = link_->ReadSome(chunk, sizeof chunk, until);
    router_.Add(std::string_view(chunk, got), Clock::now());
  }
}

void Controller::StoppedAnswering() const {
  if (link_->OverNetwork()) {
    throw LinkError(PortName() +
                    " stopped answering the GPIB controller's commands: check that the controller is on and that the "
                    "network between it and this computer works (its cable, its WiFi), then try again");
  }
  throw LinkError(PortName() +
                  " stopped answering the GPIB controller's commands: unplug the adapter, plug it in again and try "
                  "again");
}

void Controller::NeverEnds() const {
  const int address = router_.Reading() ? router_.Talker().primary : 0;
  throw LinkError(PortName() + ": the instrument at GPIB address " + std::to_string(address) +
                  " goes on sending without EOI, and a Prologix or AR488 controller cannot stop a read: use a GPIB "
                  "card for it, or have it end what it sends with EOI");
}

// ---- Writes and the other commands ----

bool Controller::Write(const Address& address, std::string_view data, bool endWithEoi,
                       std::chrono::microseconds timeout) {
  EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  // What the instrument had not yet sent on any address may change with
  // what it is told: the next read asks it afresh.
  router_.ForgetAll();
  // What is still to be done before it addresses the same instrument with
  // the same time-out: a command there that waited it out failed too.
  const auto start = Clock::now();
  // Lines that fit in what the controller keeps, escapes included; EOI
  // only with the last byte.
  for (std::size_t at = 0; at < data.size();) {
    std::size_t end = at;
    for (std::size_t escaped = 0; end < data.size(); ++end) {
      const std::size_t size = EscapeData(data.substr(end, 1)).size();
      if (escaped + size + 1 > kLineRoom) break;
      escaped += size;
    }
    const std::string_view piece = data.substr(at, end - at);
    const bool eoi = endWithEoi && end == data.size();
    if (!eoi && firmware_.family == Family::kAr488 && DropsLineEndsWithoutEoi(firmware_.ar488Version) &&
        piece.find_first_of("\r\n\x1b") != std::string_view::npos) {
      throw LinkError(PortName() + ": the AR488 there runs firmware " + firmware_.ar488Version +
                      ", which drops CR, LF and ESC from what it writes without EOI, as here: update the AR488 to "
                      "version " + std::string(kFirstAr488KeepingLineEnds) + " or later");
    }
    SetEoi(eoi);
    SendLine(EscapeData(piece), LineKind::kCommand, piece.size() + kAddressingBytes);
    at = end;
  }
  // Done only once the controller has sent it on; a controller that
  // waited a whole time-out on the way waited for a handshake that never
  // came.
  AwaitFence();
  return Clock::now() - start < milliseconds(readTimeoutMs_);
}

void Controller::Clear(const Address& address, std::chrono::microseconds timeout) {
  EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  SendLine("++clr", LineKind::kCommand, kAddressingBytes);
  router_.Of(address).Clear();
}

void Controller::GoToLocal(const Address& address, std::chrono::microseconds timeout) {
  EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  SendLine("++loc", LineKind::kCommand, kAddressingBytes);
  router_.Forget(address);
}

void Controller::Trigger(const Address& address, std::chrono::microseconds timeout) {
  EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  SendLine("++trg", LineKind::kCommand, kAddressingBytes);
}

std::optional<unsigned char> Controller::SerialPoll(const Address& address, std::chrono::microseconds timeout) {
  EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  SendLine("++spoll", LineKind::kCommand, kAddressingBytes);
  SendLine(kFence, LineKind::kFence);
  const auto until = Clock::now() + QuietLimit();
  std::optional<unsigned char> status;
  while (const auto line = AwaitLine(until)) {
    const std::string answer = CleanedAnswer(*line);
    if (answer == firmware_.versionAnswer) {
      router_.FenceTakenAsLine();
      Confirm(LineKind::kFence);
      return status;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
    if (error == std::errc() && end == answer.data() + answer.size() && value <= 255) {
      status = static_cast<unsigned char>(value);
    }
  }
  StoppedAnswering();
}

void Controller::Finish() {
  EndReads();
  AwaitFence();
}

}  // namespace prologix

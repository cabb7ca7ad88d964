#include "drivers/prologix/controller.h"

#include <algorithm>
#include <charconv>

#include "drivers/prologix/escaping.h"

namespace prologix {

namespace {

using std::chrono::milliseconds;

// The byte a controller adds to what it reads where EOI came (++eot_char):
// EOT, which the recorder's text never holds. A byte of this value in an
// instrument's data would be taken for an end.
constexpr char kEoiMark = '\x04';
// A Prologix takes ++read_tmo_ms from 1 to 3000; an AR488 takes more, but
// a longer time-out of the program's is waited out by reading again.
constexpr int kLongestControllerTimeoutMs = 3000;
// The link's worst delay either way, with room to spare: a USB chip holds
// bytes up to 16 ms, a busy computer more.
constexpr milliseconds kLinkAllowance{250};
// A controller that is not reading answers a question within this.
constexpr milliseconds kAnswerLimit{2000};
constexpr milliseconds kWriteLimit{2000};
// What a controller keeps of what it has not yet taken while it is busy:
// an AR488 on an Arduino, 63 bytes. The mark's room is kept free.
constexpr std::string_view kMark = "++ver";
constexpr std::size_t kControllerKeeps = 63;
constexpr std::size_t kLineRoom = kControllerKeeps - (kMark.size() + 1);
// Messages of at most this, each ended by EOI, are records: reads of them
// are worth asking for ahead.
constexpr std::size_t kLongestRecord = 64;
constexpr int kRecordsBeforeReadingAhead = 2;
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

}  // namespace

Controller::Controller(std::unique_ptr<Link> link, int readsAhead)
    : link_(std::move(link)), readsAhead_(std::max(1, readsAhead)) {}

// ---- Lines out, and what is known done ----

void Controller::SendLine(std::string_view line, LineKind kind) {
  std::string bytes(line);
  bytes += '\n';
  MakeRoomFor(bytes.size(), kind);
  link_->Write(bytes, Clock::now() + kWriteLimit);
  ++linesSent_;
  unconfirmed_.push_back({bytes.size(), kind});
  unconfirmedBytes_ += bytes.size();
  if (kind == LineKind::kMark) markSent_ = true;
}

// Lines wait for the controller to confirm earlier ones until they fit in
// what it keeps. Only reads are ever sent while a read may be running
// (their room is looked at before), so the mark that confirms is safe.
void Controller::MakeRoomFor(std::size_t bytes, LineKind kind) {
  const std::size_t room = kind == LineKind::kMark ? kControllerKeeps : kLineRoom;
  while (unconfirmedBytes_ + bytes > room && !unconfirmed_.empty()) AwaitMark();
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

// ---- Start-up ----

void Controller::Start(const StartupTimes& times) {
  Identify(times);
  if (firmware_.family == Family::kAr488) {
    CheckAr488();
    if (echoes_) TurnVerboseOff();
  }
  Configure();
}

// First any answer to ++ver, asked again while an Arduino restarts; then
// ++ver real, which an AR488 answers with its own version whatever its
// owner made ++ver say, and a setting's value, which every controller
// answers and which marks the end of what came before.
void Controller::Identify(const StartupTimes& times) {
  const auto begin = Clock::now();
  const auto limit = begin + times.limit;
  std::string seen;
  for (int asked = 0; firmware_.versionAnswer.empty() && Clock::now() < limit;) {
    link_->Write(std::string(kMark) + '\n', Clock::now() + kWriteLimit);
    ++linesSent_;
    const auto until = std::min(limit, ++asked == 1 ? begin + times.firstAnswer : Clock::now() + times.askAgainEvery);
    while (const auto line = AwaitLine(until)) {
      seen += *line + '\n';
      if (const std::string answer = CleanedAnswer(*line); CanBeVersionAnswer(answer)) {
        firmware_.versionAnswer = answer;
        break;
      }
    }
  }
  const auto notAController = [&] {
    return LinkError(PortName() + " answers " + Quoted(seen + inbox_) +
                     ", not as a Prologix-compatible GPIB controller: name the port of the GPIB adapter instead");
  };
  if (firmware_.versionAnswer.empty()) {
    if ((seen + inbox_).find_first_not_of(" \r\n") == std::string::npos) {
      throw LinkError(PortName() +
                      " does not answer ++ver: check that it is the Prologix or AR488 GPIB adapter, that it is "
                      "plugged in and powered, and for an AR488 that it runs at 115200 baud");
    }
    throw notAController();
  }

  for (const char* question : {"++ver real", "++eoi"}) {
    link_->Write(std::string(question) + '\n', Clock::now() + kWriteLimit);
    ++linesSent_;
  }
  const auto until = Clock::now() + kAnswerLimit;
  for (;;) {
    const auto line = AwaitLine(until);
    if (!line) throw notAController();
    seen += *line + '\n';
    const std::string answer = CleanedAnswer(*line);
    if (answer == "0" || answer == "1") break;
    if (answer == "++ver real" || answer == "++eoi") echoes_ = true;
    if (const auto version = Ar488VersionIn(answer)) {
      firmware_.family = Family::kAr488;
      firmware_.ar488Version = *version;
    }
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
    link_->Write("++verbose\n", Clock::now() + kWriteLimit);
    ++linesSent_;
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
  for (const char* command : {"++mode 1", "++auto 0", "++eoi 1", "++eos 3", "++eot_enable 1"}) SendLine(command);
  SendLine("++eot_char " + std::to_string(static_cast<int>(kEoiMark)));
  // No handshake words among the bytes read, no polls of its own.
  if (firmware_.family == Family::kAr488) {
    for (const char* command : {"++flags 0", "++srqauto 0"}) SendLine(command);
  }
  eoi_ = true;
  listening_.reset();
  readTimeoutMs_ = 0;
  // Whatever the controller said before this answer is not for the program.
  AwaitMark();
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
  if (!reads_.empty() && reads_.front().talker != address) EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  const auto deadline = Clock::now() + timeout + kLinkAllowance;
  Received& got = received_[address];
  for (;;) {
    Sort();
    // A read that has given exactly the count still tells whether EOI came
    // with its last byte: with the next byte, or the mark, or its end.
    const bool idle = reads_.empty();
    if (got.EndWithin(count) || got.Size() > count || (got.Size() == count && idle)) break;
    if (got.Size() < count) StartReads(address);
    if (Clock::now() >= deadline) break;
    Pump(deadline);
  }
  const Received::Taken taken = got.Take(buffer, count);
  // The controller goes on with the next records while the program works.
  if (!reads_.empty()) StartReads(address);
  return {taken.count, taken.end, !taken.end && taken.count < count};
}

// One read at a time; an AR488 is given more at once while the instrument
// ends every record with EOI, as many as fit in what it keeps, so that it
// never waits for the computer between two. Reads ahead are never waited
// for here.
void Controller::StartReads(const Address& address) {
  const bool ahead = firmware_.family == Family::kAr488 && InstrumentEndsEveryRecord(address);
  const std::size_t wanted = ahead ? static_cast<std::size_t>(readsAhead_) : 1;
  // With ++eoi 1 an AR488 ends every read at EOI.
  const std::string_view command = firmware_.family == Family::kAr488 && eoi_ == true ? "++read" : "++read eoi";
  while (reads_.size() < wanted) {
    if (!reads_.empty() && (markSent_ || unconfirmedBytes_ + command.size() + 1 > kLineRoom)) return;
    SendLine(command, LineKind::kRead);
    reads_.push_back({address, milliseconds(readTimeoutMs_), Clock::now()});
  }
}

bool Controller::InstrumentEndsEveryRecord(const Address& address) const {
  const auto found = shortMessages_.find(address);
  return found != shortMessages_.end() && found->second >= kRecordsBeforeReadingAhead;
}

// Before anything but a read goes to the controller. An AR488 is asked the
// mark behind its reads; a Prologix is left alone until its read ends.
void Controller::EndReads() {
  if (reads_.empty()) return;
  if (firmware_.family == Family::kAr488) return AwaitMark();
  bytesWhileEnding_ = 0;
  const auto start = Clock::now();
  while (!reads_.empty()) {
    if (bytesWhileEnding_ > kLongestOutput || Clock::now() - start > kLongestEnding) NeverEnds();
    const PendingRead& front = reads_.front();
    Pump(std::min(front.lastSign + front.timeout + kLinkAllowance, start + kLongestEnding));
  }
}

// The mark's answer comes once the controller has done everything asked
// before it, reads included.
void Controller::AwaitMark() {
  if (!markSent_) SendLine(kMark, LineKind::kMark);
  const auto quietLimit = [this] {
    milliseconds limit = kAnswerLimit;
    for (const PendingRead& read : reads_) limit += read.timeout + kLinkAllowance;
    return limit;
  };
  const auto start = Clock::now();
  auto quietUntil = start + quietLimit();
  bytesWhileEnding_ = 0;
  for (;;) {
    Sort();
    std::size_t length = 0;
    if (const auto at = reads_.empty() ? FindMarkAnswer(&length) : std::nullopt) {
      inbox_.erase(0, *at + length);
      markSent_ = false;
      Confirm(LineKind::kMark);
      return;
    }
    if (Clock::now() >= quietUntil) StoppedAnswering();
    if (bytesWhileEnding_ > kLongestOutput || Clock::now() - start > kLongestEnding) {
      if (reads_.empty()) StoppedAnswering();
      NeverEnds();
    }
    const std::size_t before = inbox_.size() + bytesWhileEnding_;
    Pump(quietUntil);
    if (inbox_.size() + bytesWhileEnding_ != before) quietUntil = Clock::now() + quietLimit();
  }
}

void Controller::Pump(Clock::time_point until) {
  if (!reads_.empty() && firmware_.family == Family::kPrologix) {
    const PendingRead& front = reads_.front();
    until = std::min(until, front.lastSign + front.timeout + kLinkAllowance);
  }
  char chunk[4096];
  const std::size_t got = link_->ReadSome(chunk, sizeof chunk, until);
  inbox_.append(chunk, got);
  Sort();
}

// What has come belongs to the reads under way, in order, up to the mark's
// answer when one is on its way; the rest is answers.
void Controller::Sort() {
  ExpireReads(Clock::now());
  if (reads_.empty() || inbox_.empty()) return;
  std::size_t length = 0;
  std::size_t usable = inbox_.size();
  std::optional<std::size_t> answer;
  if (markSent_) {
    answer = FindMarkAnswer(&length);
    if (answer) {
      usable = *answer;
    } else {
      // The start of the answer may be here already: keep it back.
      const std::string whole = firmware_.versionAnswer + "\r\n";
      for (std::size_t keep = std::min(whole.size() - 1, inbox_.size()); keep > 0; --keep) {
        if (inbox_.compare(inbox_.size() - keep, keep, whole, 0, keep) == 0) {
          usable -= keep;
          break;
        }
      }
    }
  }
  std::size_t used = 0;
  while (used < usable && !reads_.empty()) {
    const std::size_t mark = inbox_.find(kEoiMark, used);
    const std::size_t stop = std::min(mark, usable);
    TakeReadBytes(std::string_view(inbox_).substr(used, stop - used));
    used = stop;
    if (mark < usable) {
      EndFrontRead(true);
      ++used;
    }
  }
  // Reads still open when the mark's answer came ended without EOI.
  if (answer && used == usable) {
    while (!reads_.empty()) EndFrontRead(false);
  }
  inbox_.erase(0, used);
}

void Controller::TakeReadBytes(std::string_view bytes) {
  if (bytes.empty()) return;
  PendingRead& front = reads_.front();
  received_[front.talker].Append(bytes);
  front.lastSign = Clock::now();
  bytesOfFrontRead_ += bytes.size();
  bytesWhileEnding_ += bytes.size();
}

void Controller::EndFrontRead(bool atEoi) {
  const Address talker = reads_.front().talker;
  reads_.pop_front();
  if (atEoi) received_[talker].MarkEnd();
  int& records = shortMessages_[talker];
  records = atEoi && bytesOfFrontRead_ > 0 && bytesOfFrontRead_ <= kLongestRecord ? records + 1 : 0;
  bytesOfFrontRead_ = 0;
  Confirm(LineKind::kRead);
  // The next read, already asked for, starts now.
  if (!reads_.empty()) reads_.front().lastSign = std::max(reads_.front().lastSign, Clock::now());
}

// A Prologix read with no byte for its whole time-out, and the link's
// worst delay, is over: the controller stopped it.
void Controller::ExpireReads(Clock::time_point now) {
  if (firmware_.family != Family::kPrologix) return;
  while (!reads_.empty() && now >= reads_.front().lastSign + reads_.front().timeout + kLinkAllowance) {
    EndFrontRead(false);
  }
}

std::optional<std::size_t> Controller::FindMarkAnswer(std::size_t* lineLength) const {
  const std::string& answer = firmware_.versionAnswer;
  for (std::size_t from = 0;;) {
    const std::size_t at = inbox_.find(answer, from);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t after = at + answer.size();
    if (after < inbox_.size() && inbox_[after] == '\n') {
      *lineLength = answer.size() + 1;
      return at;
    }
    if (after + 1 < inbox_.size() && inbox_[after] == '\r' && inbox_[after + 1] == '\n') {
      *lineLength = answer.size() + 2;
      return at;
    }
    from = at + 1;
  }
}

std::optional<std::string> Controller::AwaitLine(Clock::time_point until) {
  for (;;) {
    if (const auto end = inbox_.find('\n'); end != std::string::npos) {
      std::string line = inbox_.substr(0, end);
      inbox_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (Clock::now() >= until) return std::nullopt;
    char chunk[4096];
    inbox_.append(chunk, link_->ReadSome(chunk, sizeof chunk, until));
  }
}

void Controller::StoppedAnswering() const {
  throw LinkError(PortName() +
                  " stopped answering the GPIB controller's commands: unplug the adapter, plug it in again and try "
                  "again");
}

void Controller::NeverEnds() const {
  const int address = reads_.empty() ? 0 : reads_.front().talker.primary;
  throw LinkError(PortName() + ": the instrument at GPIB address " + std::to_string(address) +
                  " goes on sending without EOI, and a Prologix or AR488 controller cannot stop a read: use a GPIB "
                  "card for it, or have it end what it sends with EOI");
}

// ---- Writes and the other commands ----

void Controller::Write(const Address& address, std::string_view data, bool endWithEoi) {
  EndReads();
  SelectAddress(address);
  // What the instrument had not yet sent on any address may change with
  // what it is told, and how it ends it too: the next read asks it afresh,
  // and asks for no more than one read until it has seen records again.
  for (auto& [unused, ahead] : received_) ahead.Clear();
  shortMessages_.clear();
  // Lines that fit in what the controller keeps, escapes included; EOI
  // only with the last byte.
  for (std::size_t at = 0; at < data.size();) {
    std::size_t end = at;
    for (std::size_t escaped = 0; end < data.size(); ++end) {
      const std::size_t size = EscapeData(data.substr(end, 1)).size();
      if (escaped + size + 1 > kLineRoom) break;
      escaped += size;
    }
    SetEoi(endWithEoi && end == data.size());
    SendLine(EscapeData(data.substr(at, end - at)));
    at = end;
  }
  // Done only once the controller has sent it on.
  AwaitMark();
}

void Controller::Clear(const Address& address) {
  EndReads();
  SelectAddress(address);
  SendLine("++clr");
  received_[address].Clear();
}

void Controller::GoToLocal(const Address& address) {
  EndReads();
  SelectAddress(address);
  SendLine("++loc");
  received_.erase(address);
  shortMessages_.erase(address);
}

void Controller::Trigger(const Address& address) {
  EndReads();
  SelectAddress(address);
  SendLine("++trg");
}

std::optional<unsigned char> Controller::SerialPoll(const Address& address, std::chrono::microseconds timeout) {
  EndReads();
  SelectAddress(address);
  SetReadTimeout(ControllerTimeoutMs(timeout));
  SendLine("++spoll");
  SendLine(kMark, LineKind::kMark);
  const auto until = Clock::now() + timeout + kAnswerLimit;
  std::optional<unsigned char> status;
  while (const auto line = AwaitLine(until)) {
    const std::string answer = CleanedAnswer(*line);
    if (answer == firmware_.versionAnswer) {
      markSent_ = false;
      Confirm(LineKind::kMark);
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
  AwaitMark();
}

}  // namespace prologix

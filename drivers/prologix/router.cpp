/*
 * Splits the bytes the controller sends between the reads asked for with ReadAsked and the answer
 * lines taken with TakeLine. Add appends to inbox_ and sorts it: bytes go, in order, to the front
 * read's talker in received_, and an EOT byte ends that read with EOI. A fence answer, once asked
 * for, bounds what reads may take, and TakeFenceAnswer removes it once every read has ended.
 */
#include "drivers/prologix/router.h"

#include <algorithm>

namespace prologix {

void Router::SetFence(std::string answer, std::string lineEnd) {
  fenceAnswer_ = std::move(answer);
  // An empty line end falls back to CR LF.
  lineEnd_ = lineEnd.empty() ? std::string("\r\n") : std::move(lineEnd);
}

void Router::SetReadsExpire(bool expire, std::chrono::milliseconds linkAllowance) {
  readsExpire_ = expire;
  linkAllowance_ = linkAllowance;
}

void Router::Add(std::string_view bytes, Clock::time_point now) {
  // The last line taken ended with a CR that came alone; an LF at the start of this chunk is that
  // line's LF, dropped so it does not reach a read or make an empty line.
  if (crPending_ && !bytes.empty()) {
    crPending_ = false;
    if (bytes.front() == '\n') {
      bytes.remove_prefix(1);
      lastLineEnd_ = "\r\n";
    }
  }
  inbox_.append(bytes);
  Sort(now);
}

void Router::ReadAsked(const Address& talker, std::chrono::milliseconds timeout, Clock::time_point now) {
  reads_.push_back({talker, timeout, now});
}

int Router::TakeEndedReads() {
  const int ended = endedReads_;
  endedReads_ = 0;
  return ended;
}

std::optional<Clock::time_point> Router::ReadExpiry() const {
  if (!readsExpire_ || reads_.empty()) return std::nullopt;
  // A read expires timeout plus allowance after its last sign of life: with lastSign t, 1000 ms
  // and 200 ms, it expires at t + 1.2 s.
  return reads_.front().lastSign + reads_.front().timeout + linkAllowance_;
}

std::chrono::milliseconds Router::ReadTimeouts() const {
  std::chrono::milliseconds sum{0};
  // With two reads of 1000 ms and an allowance of 200 ms, this gives 2400 ms.
  for (const PendingRead& read : reads_) sum += read.timeout + linkAllowance_;
  return sum;
}

bool Router::TakeFenceAnswer() {
  // The answer is taken only after every read has ended, so the bytes before it have already gone
  // to the reads.
  if (!fenceAsked_ || !reads_.empty()) return false;
  std::size_t length = 0;
  const auto at = FindFenceAnswer(&length);
  if (!at) return false;
  inbox_.erase(0, *at + length);
  fenceAsked_ = false;
  return true;
}

// What has come belongs to the reads under way, in order, up to the
// fence's answer when one is on its way; the rest is answers.
void Router::Sort(Clock::time_point now) {
  ExpireReads(now);
  if (reads_.empty() || inbox_.empty()) return;
  std::size_t length = 0;
  std::size_t usable = inbox_.size();
  std::optional<std::size_t> answer;
  if (fenceAsked_) {
    answer = FindFenceAnswer(&length);
    if (answer) {
      usable = *answer;
    } else {
      // The start of the answer may be here already: keep it back.
      const std::string whole = fenceAnswer_ + lineEnd_;
      // Holds back the longest end of inbox_ that begins the answer and its line end; a full match
      // would already have been found, hence at most size - 1. With answer "X" and CR LF, an inbox
      // ending in "X\r" keeps 2 bytes back.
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
    // With no EOT, npos makes stop equal usable. An EOT hands the bytes before it to the front
    // read, and is then consumed as that read's end.
    const std::size_t eot = inbox_.find(kEotByte, used);
    const std::size_t stop = std::min(eot, usable);
    TakeReadBytes(std::string_view(inbox_).substr(used, stop - used), now);
    used = stop;
    if (eot < usable) {
      EndFrontRead(true, now);
      ++used;
    }
  }
  // Reads still open when the fence's answer came ended without EOI.
  if (answer && used == usable) {
    while (!reads_.empty()) EndFrontRead(false, now);
  }
  // Only consumed bytes go; the fence answer and the bytes left once reads ran out stay for
  // TakeFenceAnswer and TakeLine.
  inbox_.erase(0, used);
}

void Router::TakeReadBytes(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  PendingRead& front = reads_.front();
  received_[front.talker].Append(bytes);
  front.lastSign = now;
  bytesForReads_ += bytes.size();
}

void Router::EndFrontRead(bool atEoi, Clock::time_point now) {
  const Address talker = reads_.front().talker;
  reads_.pop_front();
  if (atEoi) received_[talker].MarkEnd();
  ++endedReads_;
  // The next read, already asked for, starts now.
  if (!reads_.empty()) reads_.front().lastSign = std::max(reads_.front().lastSign, now);
}

void Router::ExpireReads(Clock::time_point now) {
  if (!readsExpire_) return;
  // Every read whose time is up ends without EOI.
  while (!reads_.empty() && now >= reads_.front().lastSign + reads_.front().timeout + linkAllowance_) {
    EndFrontRead(false, now);
  }
}

std::optional<std::size_t> Router::FindFenceAnswer(std::size_t* length) const {
  if (fenceAnswer_.empty()) return std::nullopt;
  const std::string whole = fenceAnswer_ + lineEnd_;
  const std::size_t at = inbox_.find(whole);
  if (at == std::string::npos) return std::nullopt;
  *length = whole.size();
  return at;
}

std::optional<std::string> Router::TakeLine() {
  for (;;) {
    // Lines end at CR, LF or CR LF, and empty lines are skipped.
    const std::size_t end = inbox_.find_first_of("\r\n");
    if (end == std::string::npos) return std::nullopt;
    std::string line = inbox_.substr(0, end);
    std::size_t ending = 1;
    std::string lineEnd(1, inbox_[end]);
    if (inbox_[end] == '\r') {
      if (end + 1 < inbox_.size() && inbox_[end + 1] == '\n') {
        ending = 2;
        lineEnd = "\r\n";
      } else if (end + 1 == inbox_.size()) {
        // CR is the last byte so far; its LF may arrive in the next Add, which drops it.
        crPending_ = true;
      }
    }
    inbox_.erase(0, end + ending);
    if (line.empty()) {
      // The LF of a CR LF that came apart, or an empty line.
      if (lineEnd == "\n" && lastLineEnd_ == "\r") lastLineEnd_ = "\r\n";
      continue;
    }
    previousLineEnd_ = lastLineEnd_;
    lastLineEnd_ = lineEnd;
    return line;
  }
}

}  // namespace prologix

// Where each byte received from a Prologix-compatible controller belongs:
// to the read under way, as the instrument's data or the EOT byte the
// controller adds where EOI came; to the answer of the fence (a ++ver asked
// behind everything else, whose answer comes only once all before it is
// done); or to an answer line. No I/O: the controller feeds it what the
// link brought and asks what came of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/prologix/link.h"
#include "drivers/prologix/received.h"

namespace prologix {

struct Address {
  int primary = 0;
  int secondary = 0;  // 0 for none, else 96 to 126
  auto operator<=>(const Address&) const = default;
};

// The byte a controller is told to add where EOI came (++eot_char): EOT,
// which the recorder's text never holds. A byte of this value in an
// instrument's data would be taken for an end.
inline constexpr char kEotByte = '\x04';

class Router {
 public:
  // The fence's answer and the line end the controller puts after its
  // answers ("\r\n", "\n" or "\r"), known once it is identified.
  void SetFence(std::string answer, std::string lineEnd);
  const std::string& FenceAnswer() const { return fenceAnswer_; }
  // A Prologix's read ends once no byte came for its time-out, and the
  // link's worst delay; an AR488's is known ended only from the stream.
  void SetReadsExpire(bool expire, std::chrono::milliseconds linkAllowance);

  // Bytes from the link, at `now`; sorted at once while reads are under way.
  void Add(std::string_view bytes, Clock::time_point now);
  void Sort(Clock::time_point now);

  void ReadAsked(const Address& talker, std::chrono::milliseconds timeout, Clock::time_point now);
  void FenceAsked() { fenceAsked_ = true; }
  bool FenceOnItsWay() const { return fenceAsked_; }
  // The fence's answer was taken with TakeLine.
  void FenceTakenAsLine() { fenceAsked_ = false; }
  // Takes the fence's answer, once every read asked before it has ended;
  // false while it has not come.
  bool TakeFenceAnswer();
  // Reads that ended since the last call.
  int TakeEndedReads();

  bool Reading() const { return !reads_.empty(); }
  const Address& Talker() const { return reads_.front().talker; }
  // When the read under way, a Prologix's, is over at the latest.
  std::optional<Clock::time_point> ReadExpiry() const;
  // Since the first read asked, or since Reset, how many bytes came for
  // reads: an instrument that never stops talking keeps a read going.
  std::size_t BytesForReads() const { return bytesForReads_; }
  void ResetBytesForReads() { bytesForReads_ = 0; }
  std::size_t Unsorted() const { return inbox_.size(); }
  std::chrono::milliseconds ReadTimeouts() const;

  Received& Of(const Address& address) { return received_[address]; }
  void Forget(const Address& address) { received_.erase(address); }
  void ForgetAll() { received_.clear(); }

  // The next answer line, without its end; lines with nothing in them are
  // skipped. Only while no read is under way.
  std::optional<std::string> TakeLine();
  // How the line before the last one taken ended: by then the bytes after
  // it have come, so a CR is known to stand alone or to come with an LF.
  const std::string& PreviousLineEnd() const { return previousLineEnd_; }

 private:
  struct PendingRead {
    Address talker;
    std::chrono::milliseconds timeout;
    // Since when the read is known to wait for the instrument: when it was
    // asked, then each byte of it.
    Clock::time_point lastSign;
  };

  std::optional<std::size_t> FindFenceAnswer(std::size_t* length) const;
  void TakeReadBytes(std::string_view bytes, Clock::time_point now);
  void EndFrontRead(bool atEoi, Clock::time_point now);
  void ExpireReads(Clock::time_point now);

  std::string fenceAnswer_;
  std::string lineEnd_ = "\r\n";
  bool readsExpire_ = false;
  std::chrono::milliseconds linkAllowance_{0};

  std::string inbox_;
  std::deque<PendingRead> reads_;
  bool fenceAsked_ = false;
  int endedReads_ = 0;
  std::size_t bytesForReads_ = 0;
  std::map<Address, Received> received_;

  // A line taken at a CR that was the last byte then: an LF that comes
  // next belongs to it.
  bool crPending_ = false;
  std::string lastLineEnd_;
  std::string previousLineEnd_;
};

}  // namespace prologix

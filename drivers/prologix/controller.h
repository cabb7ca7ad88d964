// The conversation with a Prologix-compatible GPIB controller (Prologix
// GPIB-USB and GPIB-ETHERNET, AR488) over its link: start-up, addressing,
// reads, writes, device clear, go to local, trigger and serial poll.
//
// Three rules hold it together, because real controllers give no more:
// - A read on a card stops at its count; a controller's ++read stops only
//   at EOI, or when the instrument has sent nothing for the read's
//   time-out. The driver asks for reads that end at EOI, has the
//   controller mark EOI in the stream (++eot_char), keeps what it reads
//   per address and serves every read of the program its count, or fewer
//   with END where a message ended.
// - A read's end is known from the stream, never from a pause (a USB chip
//   holds bytes back for up to 16 ms): from its EOI mark, or from the
//   answer to a question asked behind it, which comes only once the read
//   is over. An AR488 keeps that question in its receive buffer while it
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
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/prologix/firmware.h"
#include "drivers/prologix/link.h"
#include "drivers/prologix/received.h"

namespace prologix {

struct Address {
  int primary = 0;
  int secondary = 0;  // 0 for none, else 96 to 126
  auto operator<=>(const Address&) const = default;
};

// How long the start-up waits for the controller's first answer. An Arduino
// restarts when its port is opened and takes a second or two to listen.
struct StartupTimes {
  std::chrono::milliseconds firstAnswer{300};
  std::chrono::milliseconds askAgainEvery{500};
  std::chrono::milliseconds limit{4000};
};

class Controller {
 public:
  // `readsAhead`: how many reads an AR488 may be given at once when the
  // instrument ends every record with EOI (1: one at a time).
  explicit Controller(std::unique_ptr<Link> link, int readsAhead = kReadsAhead);

  // Waits for the controller to answer ++ver, finds out which it is,
  // refuses an AR488 too old to write as the instrument needs, turns its
  // verbose mode off, and sets it up: controller mode, no reading after
  // writes, EOI on the last byte written, nothing appended to writes, EOI
  // marked in what it reads, and on a Prologix no settings written to its
  // EEPROM. Throws LinkError, naming the port.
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
  // once the controller has sent them on.
  void Write(const Address& address, std::string_view data, bool endWithEoi);
  void Clear(const Address& address);
  void GoToLocal(const Address& address);
  void Trigger(const Address& address);
  // The status byte, nullopt when the instrument did not answer in time.
  std::optional<unsigned char> SerialPoll(const Address& address, std::chrono::microseconds timeout);

  // Returns once the controller has done all it was asked, so that nothing
  // is lost when the link closes.
  void Finish();

  // Lines sent to the controller since it was started: commands and data.
  std::int64_t LinesSent() const { return linesSent_; }
  const std::string& PortName() const { return link_->Name(); }

  static constexpr int kReadsAhead = 4;

 private:
  enum class LineKind { kCommand, kRead, kMark };
  struct SentLine {
    std::size_t bytes;
    LineKind kind;
  };
  struct PendingRead {
    Address talker;
    std::chrono::milliseconds timeout;
    // Since when the read is known to wait for the instrument: when it was
    // sent, then each byte of it.
    Clock::time_point lastSign;
  };

  void SendLine(std::string_view line, LineKind kind = LineKind::kCommand);
  void MakeRoomFor(std::size_t bytes, LineKind kind);
  void Confirm(LineKind upTo);
  void Identify(const StartupTimes& times);
  void CheckAr488();
  void TurnVerboseOff();
  void Configure();
  void SelectAddress(const Address& address);
  void SetReadTimeout(int milliseconds);
  void SetEoi(bool on);
  void StartReads(const Address& address);
  bool InstrumentEndsEveryRecord(const Address& address) const;
  void EndReads();
  void AwaitMark();
  void Pump(Clock::time_point until);
  void Sort();
  void TakeReadBytes(std::string_view bytes);
  void EndFrontRead(bool atEoi);
  void ExpireReads(Clock::time_point now);
  std::optional<std::string> AwaitLine(Clock::time_point until);
  std::optional<std::size_t> FindMarkAnswer(std::size_t* lineLength) const;
  [[noreturn]] void StoppedAnswering() const;
  [[noreturn]] void NeverEnds() const;

  std::unique_ptr<Link> link_;
  int readsAhead_;
  Firmware firmware_;
  // An AR488 left in verbose mode echoes what it gets.
  bool echoes_ = false;
  std::int64_t linesSent_ = 0;

  // Bytes received and not yet sorted into reads or answers.
  std::string inbox_;
  // Lines sent whose work the controller has not yet been seen to finish.
  std::deque<SentLine> unconfirmed_;
  std::size_t unconfirmedBytes_ = 0;
  // Reads asked for and not yet seen to end, all of one address.
  std::deque<PendingRead> reads_;
  // A mark (++ver) is on its way; its answer ends every read before it.
  bool markSent_ = false;
  // Bytes received while waiting for reads to end: an instrument that
  // never stops talking keeps a read going for ever.
  std::size_t bytesWhileEnding_ = 0;

  std::optional<Address> listening_;  // the address set with ++addr
  int readTimeoutMs_ = 0;             // 0: not set yet
  std::optional<bool> eoi_;
  std::map<Address, Received> received_;
  // Reads in a row of each address that ended at EOI within a record's
  // length: an instrument that ends every record.
  std::map<Address, int> shortMessages_;
  std::size_t bytesOfFrontRead_ = 0;
};

}  // namespace prologix

// The conversation with a Prologix-compatible GPIB controller (Prologix
// GPIB-USB and GPIB-ETHERNET, AR488) over its link: start-up, addressing,
// reads, writes, device clear, go to local, trigger and serial poll.
//
// A GPIB read on a card stops at its count; a controller's ++read stops only
// at EOI or at its own time-out. So what a controller reads is kept per
// address, and every read of the program is served its exact count from it,
// which gives the program the byte stream a card would give whatever the
// instrument does with EOI. When bytes are still arriving for a read, the
// next read waits for them; when a read seems to have ended, the next one
// asks for more. Asking while the last read still runs costs a command but
// loses nothing: a command stops the read between two bytes, and the
// instrument keeps the bytes that were not yet taken from it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drivers/prologix/link.h"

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
  explicit Controller(std::unique_ptr<Link> link);

  // Waits for the controller to answer ++ver, drops whatever it said before
  // (an AR488's greeting), and sets it up: controller mode, no reading after
  // writes, EOI on the last byte written, nothing appended to writes or
  // reads, and on a Prologix no settings written to its EEPROM. Throws
  // LinkError, naming the port.
  void Start(const StartupTimes& times = {});
  const std::string& Version() const { return version_; }

  struct ReadOutcome {
    std::size_t count = 0;
    bool timedOut = false;
  };
  // Up to `count` bytes of `address`; fewer only when nothing more came
  // within `timeout`.
  ReadOutcome Read(const Address& address, char* buffer, std::size_t count, std::chrono::microseconds timeout);
  // The bytes as they are, EOI with the last one when `endWithEoi`.
  void Write(const Address& address, std::string_view data, bool endWithEoi);
  void Clear(const Address& address);
  void GoToLocal(const Address& address);
  void Trigger(const Address& address);
  // The status byte, nullopt when the instrument did not answer in time.
  std::optional<unsigned char> SerialPoll(const Address& address, std::chrono::microseconds timeout);

  // Returns once the controller has done all it was asked, so that nothing
  // is lost when the link closes.
  void Finish();

  // Bytes read from `address` and not yet handed out.
  std::size_t ReadAhead(const Address& address) const;
  // Lines sent to the controller since it was started: commands and data.
  std::int64_t LinesSent() const { return linesSent_; }
  const std::string& PortName() const { return link_->Name(); }

 private:
  void SendLine(std::string_view line);
  void SelectAddress(const Address& address);
  void SetReadTimeout(int milliseconds);
  void SetEoi(bool on);
  void StartRead();
  void StopReading();
  void Gather(std::string& ahead, std::size_t count, Clock::time_point deadline);
  bool ReadGoesOn(std::string& ahead, std::size_t count);
  Clock::time_point EndOfReadWait() const;
  std::size_t Receive(std::string& into, Clock::time_point until);
  void AwaitAnswer(std::string_view answer, std::string* before);
  std::optional<std::string> AwaitLine(Clock::time_point until, std::string* seen);
  void DropUntilQuiet(std::chrono::milliseconds quiet, Clock::time_point limit);
  void Configure();

  std::unique_ptr<Link> link_;
  std::string version_;
  std::int64_t linesSent_ = 0;
  // Bytes received and not yet sorted into lines or read-ahead.
  std::string unread_;

  std::optional<Address> listening_;  // the address set with ++addr
  int readTimeoutMs_ = 0;             // 0: not set yet
  std::optional<bool> eoi_;
  std::map<Address, std::string> readAhead_;

  // The ++read last sent, while it may still be running.
  bool reading_ = false;
  Address talker_;
  Clock::time_point readSent_;
  std::optional<Clock::time_point> lastByte_;
  // When the program last asked for bytes: pauses before it are its own.
  Clock::time_point waitBegan_;
  // The longest pause between two arrivals of this read: the link's own
  // rhythm (a USB adapter sends in bursts), not a sign that the read ended.
  Clock::duration longestPause_{};
  // The usual pause between arrivals while a read runs, over all reads: how
  // soon the next byte of a read that goes on shows.
  Clock::duration usualPause_{};
  // The read went on past the count asked for: the instrument is talking
  // on, so a pause is waited out instead of asking again.
  bool talksOn_ = false;
  // Reads in a row found to have ended at the program's count.
  int readsEndedAtCount_ = 0;
};

}  // namespace prologix

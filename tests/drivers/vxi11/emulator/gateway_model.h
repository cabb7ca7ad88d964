// What the gateway does with each VXI-11 call, apart from its network: the
// links, the locks, the interrupt channel, and the GPIB bus with the
// simulated recorder on it. Calls come from one thread per connection;
// those that wait (for a lock, for the instrument to talk) wait on a
// condition, so that a device_abort from the abort channel, a lock let go
// by another link, or the gateway's stop ends the wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/drivers/vxi11/emulator/gateway.h"
#include "tests/drivers/vxi11/emulator/xdr.h"
#include "tests/drivers/prologix/emulator/recorder_on_bus.h"

namespace vxi11_emulator {

class GatewayModel {
 public:
  using Clock = std::chrono::steady_clock;

  explicit GatewayModel(const Options& options);

  // A core channel (one TCP connection); its links and its interrupt
  // channel live as long as it does.
  int OpenChannel();
  // The connection closed: its links are destroyed, their locks let go.
  void CloseChannel(int channel);

  // One call of the core channel: its arguments from `args`, its results as
  // XDR. `garbage` is set (and nothing is done) when the arguments cannot
  // be decoded. `extraBytes` makes a device_read send that many bytes more
  // than asked for. `log` gets one line for the log.
  std::string CoreCall(int channel, Call call, XdrReader& args, bool& garbage, int extraBytes, std::string& log);
  // The results of `call` answering only `error` (a fault).
  static std::string ErrorResults(Call call, std::int32_t error, std::uint16_t abortPort);
  // device_abort from the abort channel.
  std::int32_t Abort(std::int32_t lid, std::string& log);

  void SetAbortPort(std::uint16_t port) { abortPort_ = port; }
  void ReleaseOtherClientLock();
  // Ends every wait at once, for the gateway's stop.
  void Shutdown();
  Counters counters() const;
  // Called with the network's counts.
  void CountConnection();
  void CountCall();

 private:
  struct Link {
    int channel = 0;
    std::int32_t lid = 0;
    int primary = -1;  // -1: the interface itself
    int secondary = -1;
    std::string device;
    bool callUnderWay = false;
    bool abortRequested = false;
  };
  struct Channel {
    bool interruptChannel = false;
  };
  using Lock = std::unique_lock<std::mutex>;
  // Waits on changed_ until `until`, counted in Counters::waiting meanwhile.
  template <typename Predicate>
  void WaitUntil(Lock& lock, Clock::time_point until, Predicate ready) {
    ++waiting_;
    changed_.wait_until(lock, until, ready);
    --waiting_;
  }
  // Until `until` or the next change, whichever comes first.
  void WaitUntil(Lock& lock, Clock::time_point until) {
    ++waiting_;
    changed_.wait_until(lock, until);
    --waiting_;
  }

  std::int32_t CreateLink(Lock& lock, int channel, XdrReader& args, bool& garbage, std::int32_t& lid,
                          std::string& log);
  // `link` is null for a link this channel does not have (error 4).
  std::string DeviceWrite(Lock& lock, std::int32_t lid, Link* link, XdrReader& args, bool& garbage, std::string& log);
  std::string DeviceRead(Lock& lock, std::int32_t lid, Link* link, XdrReader& args, bool& garbage, int extraBytes,
                         std::string& log);
  std::int32_t GenericCall(Lock& lock, std::int32_t lid, Link* link, Call call, XdrReader& args, bool& garbage,
                           std::int32_t& stb, std::string& log);
  std::int32_t DeviceLock(Lock& lock, std::int32_t lid, Link* link, XdrReader& args, bool& garbage, std::string& log);
  std::int32_t AbsentDevice(Lock& lock, std::int32_t lid, std::uint32_t ioTimeout);

  // Whether the lock of `link`'s device is held by someone else now.
  bool LockedByOther(const Link& link) const;
  // Waits, if `wait`, up to `timeout` for the device to be free of another's
  // lock; kNoError, 11, 23 (aborted) or 4 (the link went away meanwhile).
  std::int32_t WaitForLock(Lock& lock, std::int32_t lid, bool wait, std::uint32_t timeoutMs);
  Link* FindLink(int channel, std::int32_t lid);
  bool DevicePresent(const Link& link) const;
  void DestroyLink(std::int32_t lid);
  int DeviceKey(const Link& link) const { return link.primary * 32 + (link.secondary < 0 ? 0 : link.secondary + 1); }

  Options options_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  prologix_emulator::RecorderOnBus recorder_;
  std::map<std::int32_t, Link> links_;
  std::map<int, Channel> channels_;
  std::map<int, std::int32_t> lockOwner_;  // device key -> lid holding its lock
  bool otherLockHeld_ = false;
  Clock::time_point otherLockUntil_ = Clock::time_point::max();
  std::int32_t nextLid_ = 1;
  int nextChannel_ = 1;
  std::uint16_t abortPort_ = 0;
  std::uint64_t busChanges_ = 0;  // bumped whenever the bus may have something new to say
  bool shutdown_ = false;
  std::int64_t waiting_ = 0;
  Counters counters_;
};

}  // namespace vxi11_emulator

// What a program sees of a GPIB card, NI-488.2 style, over a VXI-11
// LAN/GPIB gateway: ibdev opens a link to "INTERFACE,PAD" (",PAD,SAD" with a
// secondary address) and locks it for as long as the device is online;
// ibrd, ibwrt, ibclr, ibtrg and ibrsp are one device_read, device_write,
// device_clear, device_trigger or device_readstb each (more only where a
// gateway answers in pieces); ibonl(ud, 0) unlocks and destroys the link.
// Every call leaves the status word, error code and count a card would.
// Not thread-safe: the exports that use it hold a lock around each call.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "drivers/vxi11/core_client.h"
#include "drivers/vxi11/gateway_name.h"
#include "gpib/gpib_status.h"

namespace vxi11 {

using Status = gpib::CallStatus;

// How long ibdev waits for another computer's lock on the instrument to
// go, unless the operator sets otherwise.
inline constexpr std::chrono::seconds kDefaultLockWait{10};

struct DriverOptions {
  Milliseconds lockWait = kDefaultLockWait;
  // Reaching the gateway: the portmapper, then the core channel.
  Clock::duration connectLimit = std::chrono::seconds(5);
  // Where the portmapper listens: 111 on every gateway.
  std::uint16_t portmapperPort = kPortmapPort;
  // How long a call's answer may take beyond the time-outs the call hands
  // the gateway, before the call is aborted (then given 2 s more).
  Clock::duration replyMargin = std::chrono::seconds(3);
};

// Why the last failed call failed, beyond its status: what the operator's
// advice line tells.
enum class Problem {
  kNone,
  kHostUnknown,
  kNoRoute,
  kNoPortmapper,
  kNoService,
  kInterfaceRefused,
  kNoInstrument,
  kLost,
  kNoAnswer,
  kBadAnswer,
  kLocked,
  kRefused,  // the gateway gave an error code for the call
};

class Driver {
 public:
  explicit Driver(GatewayName gateway, DriverOptions options = {});
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad, std::int32_t tmo, std::int32_t eot,
                     std::int32_t eos);
  std::int32_t ibclr(std::int32_t ud);
  std::int32_t ibonl(std::int32_t ud, std::int32_t v);
  std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count);
  std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count);
  std::int32_t ibrsp(std::int32_t ud, char* poll);
  std::int32_t ibtrg(std::int32_t ud);
  std::int32_t ibwait(std::int32_t ud, std::int32_t mask);

  const Status& LastStatus() const { return status_; }
  Problem LastProblem() const { return problem_; }
  // The line that says, in plain words naming the gateway, why the last
  // call failed; nullopt after a success, or when the status says it all.
  std::optional<std::string> LastProblemLine() const;

 private:
  struct Device {
    std::int32_t link = 0;
    std::string name;  // "gpib0,14"
    std::int32_t pad = 0;
    std::uint16_t abortPort = 0;
    std::uint32_t maxReceiveSize = 0;
    Milliseconds ioTimeout{0};
    bool eoi = true;
    bool lost = false;  // its link went with a broken connection
  };

  std::int32_t Set(Status status, Problem problem = Problem::kNone, std::string line = {});
  std::int32_t Failed(Problem problem, std::string line, Status status);
  std::int32_t GatewayFailed(const GatewayError& error, const Device* device, const char* call);
  std::int32_t DeviceRefused(std::int32_t error, const Device& device, const char* call, std::int32_t count);
  bool Connect();
  void DropClientIfIdle();
  template <typename Work>
  std::int32_t OnDevice(std::int32_t ud, const char* call, Work&& work);
  std::string Gateway() const;

  GatewayName gateway_;
  DriverOptions options_;
  std::unique_ptr<CoreClient> client_;
  std::map<std::int32_t, Device> devices_;
  Status status_;
  Problem problem_ = Problem::kNone;
  std::string problemLine_;
};

// The status and error a card gives for a gateway's error code in answer to
// `call` ("device_read", ...): a time-out is ERR|TIMO with EABO, an I/O
// error on a write no listener (ENOL), and so on. `count` is the bytes
// moved before the error.
Status CardStatusOf(std::int32_t error, const std::string& call, std::int32_t count);

}  // namespace vxi11

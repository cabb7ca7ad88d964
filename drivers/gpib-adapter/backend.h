// One GPIB driver the adapter forwards to. Every entry takes and returns the
// program's 32-bit values; each backend converts them to its own library's
// widths and reads back that call's status in its own way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "drivers/prologix/endpoint.h"
#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/gateway_name.h"
#include "gpib/gpib_status.h"

namespace gpib_adapter {

using gpib::CallStatus;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual std::int32_t ibdev(std::int32_t board, std::int32_t pad, std::int32_t sad,
                             std::int32_t tmo, std::int32_t eot, std::int32_t eos) = 0;
  virtual std::int32_t ibclr(std::int32_t ud) = 0;
  virtual std::int32_t ibonl(std::int32_t ud, std::int32_t v) = 0;
  // `count` is never negative here: the adapter refuses that before.
  virtual std::int32_t ibrd(std::int32_t ud, void* buffer, std::int32_t count) = 0;
  virtual std::int32_t ibwrt(std::int32_t ud, const void* buffer, std::int32_t count) = 0;
  virtual std::int32_t ibrsp(std::int32_t ud, char* poll) = 0;
  virtual std::int32_t ibtrg(std::int32_t ud) = 0;
  virtual std::int32_t ibwait(std::int32_t ud, std::int32_t mask) = 0;

  // The status of the calling thread's last call into the backend.
  virtual CallStatus LastStatus() = 0;

  // One line of plain words on why a call failed with `failed` and what
  // mends it, when this backend can tell more than the status says.
  virtual std::optional<std::string> DiagnoseFailure(const CallStatus& failed) = 0;
};

// Each returns nullptr when its library cannot be loaded or lacks a name
// the adapter needs, and then says why in `reason`.
std::unique_ptr<Backend> OpenLinuxGpib(std::string& reason);
std::unique_ptr<Backend> OpenNi4882(std::string& reason);
// A Prologix-compatible controller on `endpoint`; the port is opened by the
// first ibdev, so this always gives a backend.
std::unique_ptr<Backend> OpenPrologix(const prologix::Endpoint& endpoint);
// A VXI-11 gateway; it is reached by the first ibdev, so this always gives
// a backend.
std::unique_ptr<Backend> OpenVxi11(const vxi11::GatewayName& gateway, const vxi11::DriverOptions& options);

}  // namespace gpib_adapter

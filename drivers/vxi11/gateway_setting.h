// Whether the driver is to reach the instrument through a VXI-11 LAN/GPIB
// gateway, and which: GPIB_VXI11 (HOST, HOST/INTERFACE or VISA's
// TCPIP::HOST::INTERFACE::INTFC), else `vxi11 =` in the settings files; the
// lock wait from GPIB_VXI11_LOCK_WAIT (seconds), else `vxi11_lock_wait =`.
// The Linux adapter and the Windows DLL read them alike, each from its own
// settings files (drivers/prologix/settings_file.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drivers/prologix/settings_file.h"
#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/gateway_name.h"

namespace vxi11 {

struct GatewaySetting {
  bool named = false;  // a gateway is named, usable or not
  std::optional<GatewayName> gateway;
  // When named but not usable: the line that says why and what to write.
  std::string problem;
  DriverOptions options;
};

inline constexpr char kGatewayVariable[] = "GPIB_VXI11";
inline constexpr char kLockWaitVariable[] = "GPIB_VXI11_LOCK_WAIT";

// From the two variables' values (empty when unset) and the files' settings,
// the user's first.
GatewaySetting NamedGateway(const std::string& gatewayVariable, const std::string& lockWaitVariable,
                            const std::vector<prologix::Settings>& files);

}  // namespace vxi11

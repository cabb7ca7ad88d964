// Whether the adapter is to reach the instrument through a VXI-11 LAN/GPIB
// gateway, and which: GPIB_VXI11 (HOST, HOST/INTERFACE or VISA's
// TCPIP::HOST::INTERFACE::INTFC), else `vxi11 =` in the settings files; the
// lock wait from GPIB_VXI11_LOCK_WAIT (seconds), else `vxi11_lock_wait =`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drivers/prologix/settings_file.h"
#include "drivers/vxi11/driver.h"
#include "drivers/vxi11/gateway_name.h"

namespace gpib_adapter {

struct GatewaySetting {
  bool named = false;  // a gateway is named, usable or not
  std::optional<vxi11::GatewayName> gateway;
  // When named but not usable: the line that says why and what to write.
  std::string problem;
  vxi11::DriverOptions options;
};

GatewaySetting NamedGateway(const std::vector<prologix::Settings>& files);

}  // namespace gpib_adapter

// How the operator names a LAN/GPIB gateway: HOST, HOST/INTERFACE (the
// interface gpib0 unless told: an HP E2050A calls its own hpib), or VISA's
// form TCPIP::HOST::INTERFACE::INTFC (TCPIP0::... too), which lab users
// know from VISA. HOST is a name, an IPv4 address, or an IPv6 address (in
// brackets when an interface follows it in VISA's form).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vxi11 {

inline constexpr char kDefaultInterface[] = "gpib0";

struct GatewayName {
  std::string host;
  std::string interfaceName = kDefaultInterface;
};

// nullopt, with the reason in `problem`, for a text that names no gateway.
std::optional<GatewayName> ParseGatewayName(std::string_view text, std::string& problem);

// As an operator reads it in a message: HOST, or HOST/INTERFACE when the
// interface is not gpib0.
std::string ShownName(const GatewayName& name);

}  // namespace vxi11

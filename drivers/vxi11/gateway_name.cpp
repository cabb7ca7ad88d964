/*
 * Turns the operator's text into a gateway's host and interface name, and back into the form shown
 * in messages. ParseGatewayName trims the text and hands anything that opens with TCPIP, digits
 * and "::" to the VISA parser. Otherwise the part after the last '/' is the interface and the rest
 * is the host. Both paths strip brackets from the host, and a failure returns nullopt with a line
 * quoting the text in problem.
 */
#include "drivers/vxi11/gateway_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vxi11 {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

// The parts between "::", an IPv6 host in brackets kept whole.
std::vector<std::string_view> SplitOnDoubleColon(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    // Inside a leading bracket the search starts at its ']', so "[fe80::1]::gpib0" splits as
    // "[fe80::1]" and "gpib0"; with no ']' it starts at 0.
    const auto closing = !text.empty() && text.front() == '[' ? text.find(']') : std::string_view::npos;
    const auto at = text.find("::", closing == std::string_view::npos ? 0 : closing);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 2);
    // A trailing "::" gives an empty last part, so "TCPIP::h::gpib0::" has four parts and fails on
    // INTFC rather than passing with three.
    if (text.empty()) {
      parts.push_back(text);
      return parts;
    }
  }
}

// An interface name is a word of letters, digits and '_' (gpib0, hpib,
// gpib1): no comma, which would reach an instrument's address.
bool IsInterfaceName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  });
}

std::string Unbracketed(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::string(host);
}

bool IsVisaResource(std::string_view text) {
  // Only the prefix is upper-cased, so tcpip0:: is taken as well.
  const std::string upper = Upper(text.substr(0, std::min<std::size_t>(text.size(), 8)));
  if (upper.rfind("TCPIP", 0) != 0) return false;
  const auto colons = text.find("::");
  if (colons == std::string_view::npos) return false;
  // The board number between TCPIP and the first "::" may be empty or digits: TCPIP:: and TCPIP0::
  // pass, TCPIPX:: does not.
  const std::string_view board = text.substr(5, colons - 5);
  return std::all_of(board.begin(), board.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::optional<GatewayName> ParseVisa(std::string_view text, std::string& problem) {
  const auto parts = SplitOnDoubleColon(text);
  if (parts.size() != 4 || Upper(parts[3]) != "INTFC" || parts[1].empty() || !IsInterfaceName(parts[2])) {
    problem = "'" + std::string(text) +
              "' is not a gateway's interface in VISA's form: TCPIP::HOST::INTERFACE::INTFC, such as "
              "TCPIP::192.168.1.50::gpib0::INTFC";
    return std::nullopt;
  }
  return GatewayName{Unbracketed(parts[1]), std::string(parts[2])};
}

}  // namespace

std::optional<GatewayName> ParseGatewayName(std::string_view text, std::string& problem) {
  text = Trimmed(text);
  if (text.empty()) {
    problem = "no gateway is named";
    return std::nullopt;
  }
  if (IsVisaResource(text)) return ParseVisa(text, problem);
  GatewayName name;
  const auto slash = text.rfind('/');
  std::string_view host = text.substr(0, slash);
  if (slash != std::string_view::npos) {
    const std::string_view interfaceName = text.substr(slash + 1);
    if (!IsInterfaceName(interfaceName)) {
      problem = "'" + std::string(text) + "' names no interface after '/': write HOST/gpib0, or HOST/hpib for an E2050A";
      return std::nullopt;
    }
    name.interfaceName = std::string(interfaceName);
  }
  host = Trimmed(host);
  // Only the last '/' was split off, so a second one stays in the host and is refused here, as in
  // "a/b/gpib0".
  if (host.empty() || host.find_first_of(" \t/") != std::string_view::npos) {
    problem = "'" + std::string(text) + "' names no gateway: write its host name or IP address, then /INTERFACE if it is not gpib0";
    return std::nullopt;
  }
  name.host = Unbracketed(host);
  return name;
}

std::string ShownName(const GatewayName& name) {
  return name.interfaceName == kDefaultInterface ? name.host : name.host + '/' + name.interfaceName;
}

}  // namespace vxi11

/*
 * Turns the operator's text into an Endpoint: a HOST:PORT text with a valid port becomes a TCP
 * address, and any other non-empty text becomes a serial port path.
 */
#include "drivers/prologix/endpoint.h"

#include <charconv>

#include "drivers/prologix/trimmed.h"

namespace prologix {

namespace {

std::optional<std::uint16_t> PortNumber(std::string_view digits) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars must succeed and use every character: "1234" gives 1234, while "12ab", "" or "-1"
  // give nullopt.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Zero and anything above 65535 cannot be a TCP port.
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// A device path never takes this form: "/dev/x:1" starts with a slash, and
// Windows device names ("COM3", "\\.\COM10") carry no colon.
std::optional<Endpoint> TcpAddress(std::string_view text) {
  if (text.empty() || text.front() == '/' || text.front() == '\\') return std::nullopt;
  // The last colon splits host from port, so "[fe80::1]:1234" gives port 1234 and, once its
  // brackets are dropped, host fe80::1.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = PortNumber(text.substr(colon + 1));
  std::string_view host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (!port || host.empty()) return std::nullopt;
  Endpoint endpoint;
  endpoint.kind = Endpoint::Kind::kTcp;
  endpoint.name = std::string(text);
  endpoint.host = std::string(host);
  endpoint.port = *port;
  return endpoint;
}

}  // namespace

std::optional<Endpoint> ParseEndpoint(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return std::nullopt;
  if (auto tcp = TcpAddress(text)) return tcp;
  Endpoint endpoint;
  endpoint.name = std::string(text);
  endpoint.path = std::string(text);
  return endpoint;
}

}  // namespace prologix

// Where the controller is, as the operator names it: a serial port
// (/dev/ttyUSB0, /dev/ttyACM0, COM3) or the TCP address of a GPIB-ETHERNET
// controller (192.168.1.20:1234).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace prologix {

// The rate an AR488 (an Arduino) expects out of the box; a Prologix
// GPIB-USB is a USB FIFO and ignores it.
inline constexpr int kDefaultBaudRate = 115200;
// The port a Prologix GPIB-ETHERNET listens on.
inline constexpr std::uint16_t kEthernetPort = 1234;

struct Endpoint {
  enum class Kind { kSerial, kTcp };
  Kind kind = Kind::kSerial;
  std::string name;  // as given, for messages
  std::string path;  // kSerial: the device
  std::string host;  // kTcp
  std::uint16_t port = 0;
  int baudRate = kDefaultBaudRate;
};

// HOST:PORT (an IPv6 host in brackets) is a TCP address; anything else is a
// serial port. Blanks around the text are dropped. nullopt for an empty text.
std::optional<Endpoint> ParseEndpoint(std::string_view text);

}  // namespace prologix

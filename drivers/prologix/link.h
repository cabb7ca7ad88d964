// The byte link between this computer and a Prologix-compatible GPIB
// controller: a serial port (USB, or a real one) or a TCP connection. Each
// platform opens them in its own small files; the conversation on top is
// the same everywhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "drivers/prologix/endpoint.h"

namespace prologix {

using Clock = std::chrono::steady_clock;

// The link failed or cannot be opened. `what()` is one line of plain words
// that names the port and what to do about it.
class LinkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Link {
 public:
  virtual ~Link() = default;

  // Sends every byte, or throws LinkError; waits at most until `deadline`
  // for a controller that does not take them.
  virtual void Write(std::string_view bytes, Clock::time_point deadline) = 0;
  // What has arrived, up to `size` bytes; waits until `deadline` for the
  // first one and returns 0 when none came. Throws LinkError when the link
  // is gone.
  virtual std::size_t ReadSome(char* buffer, std::size_t size, Clock::time_point deadline) = 0;
  // The port as the operator named it, for messages.
  virtual const std::string& Name() const = 0;
  // A TCP connection (a GPIB-ETHERNET, an ESP32 over WiFi): when the
  // controller falls silent, the network is as likely a cause as the
  // controller, and unplugging is no advice.
  virtual bool OverNetwork() const { return false; }
};

// Opens the port named by `endpoint`, ready for the conversation (a serial
// port raw 8N1, no flow control, no echo). Throws LinkError.
std::unique_ptr<Link> OpenLink(const Endpoint& endpoint);

// The two kinds, each defined once per platform.
std::unique_ptr<Link> OpenSerialLink(const Endpoint& endpoint);
std::unique_ptr<Link> OpenTcpLink(const Endpoint& endpoint);

}  // namespace prologix

// The TCP connection to a VXI-11 gateway: its portmapper, its core channel
// or its abort channel. One small file per platform opens it; the RPC
// conversation on top is the same everywhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vxi11 {

using Clock = std::chrono::steady_clock;

// Why the network failed, in the terms the operator's advice needs.
enum class NetFailure {
  kHostUnknown,  // the name does not resolve
  kNoRoute,      // no route, or nothing answers at that address
  kRefused,      // the host answers, but nothing listens on the port
  kTimedOut,     // connecting or sending took longer than allowed
  kLost,         // the connection closed or broke
};

class NetError : public std::runtime_error {
 public:
  NetError(NetFailure failure, const std::string& detail) : std::runtime_error(detail), failure_(failure) {}
  NetFailure failure() const { return failure_; }

 private:
  NetFailure failure_;
};

struct Received {
  std::size_t count = 0;     // bytes placed in the buffer
  bool interrupted = false;  // a signal broke the wait before any came
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Sends every byte, in one call to the system when it takes them all, so
  // that a record leaves in one go: with TCP_NODELAY set on every
  // connection, neither Nagle's algorithm nor the peer's delayed
  // acknowledgement can hold back the second half of a record. Throws
  // NetError.
  virtual void Send(std::string_view bytes, Clock::time_point deadline) = 0;
  // Waits until `deadline` for bytes; a count of 0 when none came in time
  // or a signal broke the wait. Throws NetError (kLost) when the peer closed
  // or the connection broke.
  virtual Received Receive(char* buffer, std::size_t size, Clock::time_point deadline) = 0;
};

// Connects to `port` of `host` (a name, an IPv4 or an IPv6 address), trying
// each of its addresses until `deadline`. Throws NetError; its text is the
// system's own words for the cause.
std::unique_ptr<Connection> Connect(const std::string& host, std::uint16_t port, Clock::time_point deadline);

}  // namespace vxi11

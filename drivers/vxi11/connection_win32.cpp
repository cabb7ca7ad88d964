// Winsock: non-blocking sockets, so that every wait is a select() with a
// deadline. Windows has no signals to break a wait: a console's Ctrl+C runs
// on a thread of its own, and the program looks at it after each call.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>

#include "drivers/prologix/socket_wait_win32.h"
#include "drivers/prologix/system_message_win32.h"
#include "drivers/vxi11/connection.h"

namespace vxi11 {

namespace {

using prologix::AwaitSocket;
using prologix::ConnectSocket;
using prologix::WinsockStarted;

std::string SystemWords(int error) { return prologix::SystemMessage(static_cast<unsigned long>(error)); }

// Only a refusal and a time-out are told apart; unreachable networks and hosts and any other code
// fall to kNoRoute.
NetFailure ConnectFailureKind(int error) {
  switch (error) {
    case WSAECONNREFUSED: return NetFailure::kRefused;
    case WSAETIMEDOUT: return NetFailure::kTimedOut;
    default: return NetFailure::kNoRoute;
  }
}

// Owns the connected socket and closes it once, copying being deleted. It tries recv before
// waiting, and its Receive never reports an interruption.
class WinsockConnection final : public Connection {
 public:
  explicit WinsockConnection(SOCKET socket) : socket_(socket) {}
  ~WinsockConnection() override { closesocket(socket_); }
  WinsockConnection(const WinsockConnection&) = delete;
  WinsockConnection& operator=(const WinsockConnection&) = delete;

  // Partial sends cut their count off the front and retry; a full buffer waits in AwaitSocket
  // until the deadline, where an error from the wait is a broken connection (kLost) and none is a
  // time-out (kTimedOut).
  void Send(std::string_view bytes, Clock::time_point deadline) override {
    while (!bytes.empty()) {
      const int sent = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw NetError(NetFailure::kLost, SystemWords(error));
      if (!AwaitSocket(socket_, true, deadline, error)) {
        if (error != 0) throw NetError(NetFailure::kLost, SystemWords(error));
        throw NetError(NetFailure::kTimedOut, "the gateway takes no more bytes");
      }
    }
  }

  Received Receive(char* buffer, std::size_t size, Clock::time_point deadline) override {
    for (;;) {
      // The size is capped at 1 << 30 so the cast to recv's int length cannot overflow; a larger
      // buffer gets at most that many bytes per call.
      const int got = recv(socket_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
      if (got > 0) return {static_cast<std::size_t>(got), false};
      if (got == 0) throw NetError(NetFailure::kLost, "closed by the gateway");
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw NetError(NetFailure::kLost, SystemWords(error));
      // A wait that ends with no error and no data means the deadline passed, so a count of 0 is
      // returned.
      if (!AwaitSocket(socket_, false, deadline, error)) {
        if (error != 0) throw NetError(NetFailure::kLost, SystemWords(error));
        return {};
      }
    }
  }

 private:
  SOCKET socket_;
};

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, std::uint16_t port, Clock::time_point deadline) {
  // Reported as kNoRoute, since without Winsock no host can be reached.
  if (!WinsockStarted()) throw NetError(NetFailure::kNoRoute, "the network cannot be used (Winsock does not start)");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
    throw NetError(NetFailure::kHostUnknown, SystemWords(WSAGetLastError()));
  }
  int error = 0;
  SOCKET fd = INVALID_SOCKET;
  // Every address shares the caller's deadline; the error kept is the last attempt's, and at 444
  // it picks both the NetFailure kind and the text.
  for (const addrinfo* address = found; address != nullptr && fd == INVALID_SOCKET; address = address->ai_next) {
    fd = ConnectSocket(*address, deadline, error);
  }
  freeaddrinfo(found);
  if (fd == INVALID_SOCKET) throw NetError(ConnectFailureKind(error), SystemWords(error));
  return std::make_unique<WinsockConnection>(fd);
}

}  // namespace vxi11

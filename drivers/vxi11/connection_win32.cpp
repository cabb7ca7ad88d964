// Winsock: non-blocking sockets, so that every wait is a select() with a
// deadline. Windows has no signals to break a wait: a console's Ctrl+C runs
// on a thread of its own, and the program looks at it after each call.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "drivers/vxi11/connection.h"

namespace vxi11 {

namespace {

std::string SystemWords(int error) {
  char text[512] = {};
  const DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                    static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  std::string words(text, size);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  return words.empty() ? "Windows error " + std::to_string(error) : words;
}

// Waits until `socket` can be read (or written) or `deadline` passes: true
// when it can, false with `error` 0 on time-out, or with the error.
bool Await(SOCKET socket, bool forWriting, Clock::time_point deadline, int& error) {
  const auto left = std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero());
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
  timeval wait{static_cast<long>(us / 1'000'000), static_cast<long>(us % 1'000'000)};
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(socket, &ready);
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(socket, &failed);
  const int count = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &wait);
  if (count == SOCKET_ERROR) {
    error = WSAGetLastError();
    return false;
  }
  if (FD_ISSET(socket, &failed)) {
    int size = sizeof error;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    if (error == 0) error = WSAECONNRESET;
    return false;
  }
  error = 0;
  return count > 0;
}

NetFailure ConnectFailureKind(int error) {
  switch (error) {
    case WSAECONNREFUSED: return NetFailure::kRefused;
    case WSAETIMEDOUT: return NetFailure::kTimedOut;
    default: return NetFailure::kNoRoute;
  }
}

class WinsockConnection final : public Connection {
 public:
  explicit WinsockConnection(SOCKET socket) : socket_(socket) {}
  ~WinsockConnection() override { closesocket(socket_); }
  WinsockConnection(const WinsockConnection&) = delete;
  WinsockConnection& operator=(const WinsockConnection&) = delete;

  void Send(std::string_view bytes, Clock::time_point deadline) override {
    while (!bytes.empty()) {
      const int sent = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw NetError(NetFailure::kLost, SystemWords(error));
      if (!Await(socket_, true, deadline, error)) {
        if (error != 0) throw NetError(NetFailure::kLost, SystemWords(error));
        throw NetError(NetFailure::kTimedOut, "the gateway takes no more bytes");
      }
    }
  }

  Received Receive(char* buffer, std::size_t size, Clock::time_point deadline) override {
    for (;;) {
      const int got = recv(socket_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)), 0);
      if (got > 0) return {static_cast<std::size_t>(got), false};
      if (got == 0) throw NetError(NetFailure::kLost, "closed by the gateway");
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw NetError(NetFailure::kLost, SystemWords(error));
      if (!Await(socket_, false, deadline, error)) {
        if (error != 0) throw NetError(NetFailure::kLost, SystemWords(error));
        return {};
      }
    }
  }

 private:
  SOCKET socket_;
};

SOCKET ConnectTo(const addrinfo& address, Clock::time_point deadline, int& error) {
  const SOCKET fd = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (fd == INVALID_SOCKET) {
    error = WSAGetLastError();
    return INVALID_SOCKET;
  }
  u_long nonBlocking = 1;
  ioctlsocket(fd, FIONBIO, &nonBlocking);
  if (connect(fd, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
    error = WSAGetLastError();
    closesocket(fd);
    return INVALID_SOCKET;
  }
  if (!Await(fd, true, deadline, error)) {
    if (error == 0) error = WSAETIMEDOUT;
    closesocket(fd);
    return INVALID_SOCKET;
  }
  const BOOL on = TRUE;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  return fd;
}

// Winsock is started once for the library's life; the system stops it when
// the process ends.
bool WinsockStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, std::uint16_t port, Clock::time_point deadline) {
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
  for (const addrinfo* address = found; address != nullptr && fd == INVALID_SOCKET; address = address->ai_next) {
    fd = ConnectTo(*address, deadline, error);
  }
  freeaddrinfo(found);
  if (fd == INVALID_SOCKET) throw NetError(ConnectFailureKind(error), SystemWords(error));
  return std::make_unique<WinsockConnection>(fd);
}

}  // namespace vxi11

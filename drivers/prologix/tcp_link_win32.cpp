// The TCP connection to a Prologix GPIB-ETHERNET controller (port 1234),
// with Winsock. Connecting waits a few seconds at most; every byte goes out
// at once.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "drivers/prologix/link.h"
#include "drivers/prologix/system_message_win32.h"

namespace prologix {

namespace {

constexpr std::chrono::seconds kConnectLimit{3};
// A pulled cable or a lost WiFi: bytes sent and never acknowledged are
// given up after this many seconds (TCP_MAXRT, the socket option of that
// number in Winsock), and a silent connection is probed every second
// after a second (the system's own: two hours).
constexpr DWORD kTcpMaxRetransmitOption = 5;
constexpr DWORD kUnacknowledgedLimitS = 2;
constexpr ULONG kKeepAliveMs = 1000;

// Waits until `socket` can be read (or written) or `deadline` passes.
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

class TcpLink final : public Link {
 public:
  TcpLink(SOCKET socket, std::string name) : socket_(socket), name_(std::move(name)) {}
  ~TcpLink() override { closesocket(socket_); }
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  void Write(std::string_view bytes, Clock::time_point deadline) override {
    while (!bytes.empty()) {
      const int sent = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw LinkError(Lost(error));
      if (!Await(socket_, true, deadline, error)) {
        if (error != 0) throw LinkError(Lost(error));
        throw LinkError(name_ + " does not take what is sent to it: check the network, then try again");
      }
    }
  }

  std::size_t ReadSome(char* buffer, std::size_t size, Clock::time_point deadline) override {
    for (;;) {
      const int got = recv(socket_, buffer, static_cast<int>(size), 0);
      if (got > 0) return static_cast<std::size_t>(got);
      if (got == 0) throw LinkError(Lost(0));
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw LinkError(Lost(error));
      if (!Await(socket_, false, deadline, error)) {
        if (error != 0) throw LinkError(Lost(error));
        return 0;
      }
    }
  }

  const std::string& Name() const override { return name_; }

 private:
  std::string Lost(int error) const {
    if (error == WSAETIMEDOUT || error == WSAEHOSTUNREACH || error == WSAENETUNREACH || error == WSAENETDOWN ||
        error == WSAENETRESET) {
      return "the connection to " + name_ + " was lost: the network between this computer and the controller "
             "stopped carrying it (" + SystemMessage(static_cast<unsigned long>(error)) +
             "): check the cable, the WiFi or the Bluetooth link, that the controller is on, then try again";
    }
    const std::string why = error == 0 ? "closed by the controller" : SystemMessage(static_cast<unsigned long>(error));
    return "the connection to " + name_ + " was lost (" + why +
           "): check that the GPIB-ETHERNET controller is on and on the network, then try again";
  }

  SOCKET socket_;
  std::string name_;
};

std::string ConnectFailure(const std::string& name, int error) {
  if (error == WSAECONNREFUSED) {
    return name +
           " refuses the connection: check that it is a Prologix GPIB-ETHERNET controller (port 1234) "
           "and that no other program is connected to it";
  }
  const std::string why = error == 0 ? "no answer" : SystemMessage(static_cast<unsigned long>(error));
  return name + " cannot be reached (" + why +
         "): check that the GPIB-ETHERNET controller is on, on the network, and has this address";
}

SOCKET Connect(const addrinfo& address, Clock::time_point deadline, int& error) {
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
  setsockopt(fd, IPPROTO_TCP, static_cast<int>(kTcpMaxRetransmitOption), reinterpret_cast<const char*>(&kUnacknowledgedLimitS),
             sizeof kUnacknowledgedLimitS);
  tcp_keepalive keepAlive{1, kKeepAliveMs, kKeepAliveMs};
  DWORD returned = 0;
  WSAIoctl(fd, SIO_KEEPALIVE_VALS, &keepAlive, sizeof keepAlive, nullptr, 0, &returned, nullptr, nullptr);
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

std::unique_ptr<Link> OpenTcpLink(const Endpoint& endpoint) {
  if (!WinsockStarted()) throw LinkError("the network cannot be used (Winsock does not start)");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(endpoint.port);
  if (getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found) != 0) {
    throw LinkError("the address " + endpoint.name + " cannot be found (" + SystemMessage(WSAGetLastError()) +
                    "): check the controller's host name, or give its IP address");
  }
  const auto deadline = Clock::now() + kConnectLimit;
  int error = 0;
  SOCKET fd = INVALID_SOCKET;
  for (const addrinfo* address = found; address != nullptr && fd == INVALID_SOCKET; address = address->ai_next) {
    fd = Connect(*address, deadline, error);
  }
  freeaddrinfo(found);
  if (fd == INVALID_SOCKET) throw LinkError(ConnectFailure(endpoint.name, error));
  return std::make_unique<TcpLink>(fd, endpoint.name);
}

}  // namespace prologix

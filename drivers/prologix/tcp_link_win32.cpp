// The TCP connection to a Prologix GPIB-ETHERNET controller (port 1234),
// with Winsock. Connecting waits a few seconds at most; every byte goes out
// at once.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>

#include "drivers/prologix/link.h"
#include "drivers/prologix/socket_wait_win32.h"
#include "drivers/prologix/system_message_win32.h"

namespace prologix {

namespace {

// One deadline for the whole connect, shared by every address the name resolves to (see
// OpenTcpLink), so a host with several addresses still gives up after 3 s in all.
constexpr std::chrono::seconds kConnectLimit{3};
// A pulled cable or a lost WiFi: bytes sent and never acknowledged are
// given up after this many seconds (TCP_MAXRT, the socket option of that
// number in Winsock), and a silent connection is probed every second
// after a second (the system's own: two hours).
constexpr DWORD kTcpMaxRetransmitOption = 5;
constexpr DWORD kUnacknowledgedLimitS = 2;
constexpr ULONG kKeepAliveMs = 1000;

// Treats its socket as non-blocking: a send or recv that would block waits in AwaitSocket until
// the caller's deadline. It owns the socket and closes it on destruction, and copying is deleted
// so it is closed exactly once.
class TcpLink final : public Link {
 public:
  TcpLink(SOCKET socket, std::string name) : socket_(socket), name_(std::move(name)) {}
  ~TcpLink() override { closesocket(socket_); }
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  // Loops because send may take only part of the bytes: the sent count is cut off the front and
  // the rest goes again. A full send buffer (WSAEWOULDBLOCK) waits until the socket is writable;
  // an error from that wait is a broken connection, and none means the deadline passed.
  void Write(std::string_view bytes, Clock::time_point deadline) override {
    while (!bytes.empty()) {
      const int sent = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw LinkError(Lost(error));
      if (!AwaitSocket(socket_, true, deadline, error)) {
        if (error != 0) throw LinkError(Lost(error));
        throw LinkError(name_ + " does not take what is sent to it: check the network, then try again");
      }
    }
  }

  // Returns as soon as any bytes arrive, at most size of them, and 0 only when the deadline passes
  // with nothing to read. recv returning 0 is the controller closing the connection, reported as
  // Lost(0).
  std::size_t ReadSome(char* buffer, std::size_t size, Clock::time_point deadline) override {
    for (;;) {
      const int got = recv(socket_, buffer, static_cast<int>(size), 0);
      if (got > 0) return static_cast<std::size_t>(got);
      if (got == 0) throw LinkError(Lost(0));
      int error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) throw LinkError(Lost(error));
      if (!AwaitSocket(socket_, false, deadline, error)) {
        if (error != 0) throw LinkError(Lost(error));
        return 0;
      }
    }
  }

  const std::string& Name() const override { return name_; }
  bool OverNetwork() const override { return true; }

 private:
  // Errors that point at the network path (time-out, unreachable host or network, network down or
  // reset) get cable and WiFi advice; any other code, and 0 for a close by the controller, gets
  // the general advice.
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

// A refusal means the host answered but would not take the connection, so the advice points at the
// port and at another program; error 0, when no attempt left a cause, is worded as no answer.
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

// Beyond what every connection gets, a pulled cable or a lost WiFi is
// found within seconds rather than the system's two hours.
SOCKET Connect(const addrinfo& address, Clock::time_point deadline, int& error) {
  // On failure ConnectSocket returns INVALID_SOCKET with its cause in error, which the caller
  // reports if no later address connects.
  const SOCKET fd = ConnectSocket(address, deadline, error);
  if (fd == INVALID_SOCKET) return fd;
  setsockopt(fd, IPPROTO_TCP, static_cast<int>(kTcpMaxRetransmitOption), reinterpret_cast<const char*>(&kUnacknowledgedLimitS),
             sizeof kUnacknowledgedLimitS);
  // Keep-alive on, first probe after 1000 ms of silence, then one every 1000 ms.
  tcp_keepalive keepAlive{1, kKeepAliveMs, kKeepAliveMs};
  DWORD returned = 0;
  WSAIoctl(fd, SIO_KEEPALIVE_VALS, &keepAlive, sizeof keepAlive, nullptr, 0, &returned, nullptr, nullptr);
  return fd;
}

}  // namespace

std::unique_ptr<Link> OpenTcpLink(const Endpoint& endpoint) {
  // Winsock must be started before getaddrinfo or any socket call.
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
  // Stops at the first address that connects; error is overwritten by each attempt, so the failure
  // reported is the last address's.
  for (const addrinfo* address = found; address != nullptr && fd == INVALID_SOCKET; address = address->ai_next) {
    fd = Connect(*address, deadline, error);
  }
  // Freed before either throwing or returning, so the list is released on both paths.
  freeaddrinfo(found);
  if (fd == INVALID_SOCKET) throw LinkError(ConnectFailure(endpoint.name, error));
  // The link takes the socket from here on and closes it when destroyed.
  return std::make_unique<TcpLink>(fd, endpoint.name);
}

}  // namespace prologix

// The TCP connection to a Prologix GPIB-ETHERNET controller (port 1234).
// Connecting waits a few seconds at most; every byte goes out at once.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "drivers/prologix/fd_link_posix.h"
#include "drivers/prologix/socket_connect_posix.h"

namespace prologix {

namespace {

constexpr std::chrono::seconds kConnectLimit{3};
// A pulled cable or a lost WiFi shows as bytes sent and never
// acknowledged, which the system would retry for a quarter of an hour:
// given up after this, about a read's own time-out. A controller that is
// there acknowledges at once, even while its instrument is silent.
constexpr unsigned kUnacknowledgedLimitMs = 1500;
// While nothing is sent, the connection is probed after a second of
// silence, then every second (the system's own: after two hours).
constexpr int kKeepAliveIdleS = 1;
constexpr int kKeepAliveIntervalS = 1;
constexpr int kKeepAliveProbes = 2;

class TcpLink final : public FdLink {
 public:
  using FdLink::FdLink;
  bool OverNetwork() const override { return true; }

 private:
  // No SIGPIPE when the controller has gone: the failure is reported.
  ssize_t SendSome(const char* bytes, std::size_t size) override { return send(fd(), bytes, size, MSG_NOSIGNAL); }
  ssize_t ReceiveSome(char* buffer, std::size_t size) override { return recv(fd(), buffer, size, 0); }
  int PendingError() const override {
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(fd(), SOL_SOCKET, SO_ERROR, &error, &size);
    return error;
  }
  std::string Lost(int error) const override {
    if (error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH || error == ENETDOWN) {
      return "the connection to " + Name() + " was lost: the network between this computer and the controller "
             "stopped carrying it (" + std::strerror(error) +
             "): check the cable, the WiFi or the Bluetooth link, that the controller is on, then try again";
    }
    const std::string why = error == 0 ? "closed by the controller" : std::strerror(error);
    return "the connection to " + Name() + " was lost (" + why +
           "): check that the GPIB-ETHERNET controller is on and on the network, then try again";
  }
};

std::string ConnectFailure(const std::string& name, int error) {
  if (error == ECONNREFUSED) {
    return name +
           " refuses the connection: check that it is a Prologix GPIB-ETHERNET controller (port 1234) "
           "and that no other program is connected to it";
  }
  const std::string why = error == 0 ? "no answer" : std::strerror(error);
  return name + " cannot be reached (" + why +
         "): check that the GPIB-ETHERNET controller is on, on the network, and has this address";
}

// One attempt, on one of the host's addresses; the socket or -1 with the
// reason in `error`.
int Connect(const addrinfo& address, Clock::time_point deadline, int& error) {
  const int fd = ConnectSocket(address, deadline, error);
  if (fd < 0) return fd;
#if defined(__linux__)
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedLimitMs, sizeof kUnacknowledgedLimitMs);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleS, sizeof kKeepAliveIdleS);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalS, sizeof kKeepAliveIntervalS);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
#endif
  return fd;
}

}  // namespace

std::unique_ptr<Link> OpenTcpLink(const Endpoint& endpoint) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(endpoint.port);
  if (const int failure = getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found); failure != 0) {
    throw LinkError("the address " + endpoint.name + " cannot be found (" + gai_strerror(failure) +
                    "): check the controller's host name, or give its IP address");
  }
  const auto deadline = Clock::now() + kConnectLimit;
  int error = 0;
  int fd = -1;
  for (const addrinfo* address = found; address != nullptr && fd < 0; address = address->ai_next) {
    fd = Connect(*address, deadline, error);
  }
  freeaddrinfo(found);
  if (fd < 0) throw LinkError(ConnectFailure(endpoint.name, error));
  return std::make_unique<TcpLink>(fd, endpoint.name);
}

}  // namespace prologix

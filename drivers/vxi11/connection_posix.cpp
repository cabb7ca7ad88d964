// POSIX sockets: non-blocking, so that every wait is a poll with a deadline.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "drivers/prologix/socket_connect_posix.h"
#include "drivers/vxi11/connection.h"

namespace vxi11 {

namespace {

// Milliseconds left until `deadline` for poll(), never negative.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000'000));
}

NetFailure ConnectFailureKind(int error) {
  switch (error) {
    case ECONNREFUSED: return NetFailure::kRefused;
    case ETIMEDOUT: return NetFailure::kTimedOut;
    default: return NetFailure::kNoRoute;  // ENETUNREACH, EHOSTUNREACH, and the rest
  }
}

class PosixConnection final : public Connection {
 public:
  explicit PosixConnection(int fd) : fd_(fd) {}
  ~PosixConnection() override { close(fd_); }

  void Send(std::string_view bytes, Clock::time_point deadline) override {
    while (!bytes.empty()) {
      // No SIGPIPE when the gateway has gone: the failure is reported.
      const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd waiting{fd_, POLLOUT, 0};
        const int ready = poll(&waiting, 1, MillisecondsUntil(deadline));
        if (ready == 0) throw NetError(NetFailure::kTimedOut, "the gateway takes no more bytes");
        continue;
      }
      throw NetError(NetFailure::kLost, std::strerror(errno));
    }
  }

  // Waits first: a reply is never there the moment its call has gone, and
  // a recv() tried before would cost a system call a round trip for nothing.
  Received Receive(char* buffer, std::size_t size, Clock::time_point deadline) override {
    for (;;) {
      pollfd waiting{fd_, POLLIN, 0};
      const int ready = poll(&waiting, 1, MillisecondsUntil(deadline));
      // poll() is never restarted after a signal handler, SA_RESTART or not:
      // the caller learns that a signal came, and may abort what it waits for.
      if (ready < 0 && errno == EINTR) return {0, true};
      if (ready < 0) throw NetError(NetFailure::kLost, std::strerror(errno));
      if (ready == 0) return {};
      const ssize_t got = recv(fd_, buffer, size, 0);
      if (got > 0) return {static_cast<std::size_t>(got), false};
      if (got == 0) throw NetError(NetFailure::kLost, "closed by the gateway");
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
        throw NetError(NetFailure::kLost, std::strerror(errno));
      }
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Connection> Connect(const std::string& host, std::uint16_t port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int failure = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); failure != 0) {
    throw NetError(NetFailure::kHostUnknown, gai_strerror(failure));
  }
  int error = 0;
  int fd = -1;
  for (const addrinfo* address = found; address != nullptr && fd < 0; address = address->ai_next) {
    fd = prologix::ConnectSocket(*address, deadline, error);
  }
  freeaddrinfo(found);
  if (fd < 0) throw NetError(ConnectFailureKind(error), std::strerror(error));
  return std::make_unique<PosixConnection>(fd);
}

}  // namespace vxi11

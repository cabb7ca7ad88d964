/*
 * Starts a non-blocking TCP connect and waits with AwaitFd until the socket is writable or the
 * deadline passes. SO_ERROR then tells success from failure, and the caller gets the descriptor or
 * -1 with an errno value.
 */
#include "drivers/prologix/socket_connect_posix.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "drivers/prologix/fd_link_posix.h"

namespace prologix {

int ConnectSocket(const addrinfo& address, Clock::time_point deadline, int& error) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
    error = errno;
    close(fd);
    return -1;
  }
  int ready = 0;
  // A signal starts the wait again towards the same deadline.
  do {
    ready = AwaitFd(fd, POLLOUT, deadline);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) error = errno;
  socklen_t size = sizeof error;
  // A refused connect also makes the socket writable, so SO_ERROR decides. When poll returned 0,
  // the error is ETIMEDOUT.
  if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    if (ready == 0) error = ETIMEDOUT;
    close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  return fd;
}

}  // namespace prologix

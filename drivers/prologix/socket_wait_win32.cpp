/*
 * Deadline waits for Winsock. AwaitSocket turns the time left into a select time-out, and
 * ConnectSocket uses it to finish a non-blocking connect. WinsockStarted calls WSAStartup only
 * once.
 */
#include "drivers/prologix/socket_wait_win32.h"

#include <algorithm>

namespace prologix {

bool AwaitSocket(SOCKET socket, bool forWriting, std::chrono::steady_clock::time_point deadline, int& error) {
  using Clock = std::chrono::steady_clock;
  // A deadline already past gives a zero wait, so select only polls.
  const auto left = std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero());
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
  timeval wait{static_cast<long>(us / 1'000'000), static_cast<long>(us % 1'000'000)};
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(socket, &ready);
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(socket, &failed);
  // Winsock ignores the first argument. A failed non-blocking connect shows in the except set, not
  // the write set.
  const int count = select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr, &failed, &wait);
  if (count == SOCKET_ERROR) {
    error = WSAGetLastError();
    return false;
  }
  if (FD_ISSET(socket, &failed)) {
    int size = sizeof error;
    getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    // A socket in the except set with no pending error is still a failure, reported as a reset.
    if (error == 0) error = WSAECONNRESET;
    return false;
  }
  error = 0;
  return count > 0;
}

SOCKET ConnectSocket(const addrinfo& address, std::chrono::steady_clock::time_point deadline, int& error) {
  const SOCKET fd = socket(address.ai_family, address.ai_socktype, address.ai_protocol);
  if (fd == INVALID_SOCKET) {
    error = WSAGetLastError();
    return INVALID_SOCKET;
  }
  u_long nonBlocking = 1;
  ioctlsocket(fd, FIONBIO, &nonBlocking);
  // A connect under way reports WSAEWOULDBLOCK; any other error ends the attempt.
  if (connect(fd, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
    error = WSAGetLastError();
    closesocket(fd);
    return INVALID_SOCKET;
  }
  if (!AwaitSocket(fd, true, deadline, error)) {
    // AwaitSocket leaves `error` 0 on a time-out, and it becomes WSAETIMEDOUT here.
    if (error == 0) error = WSAETIMEDOUT;
    closesocket(fd);
    return INVALID_SOCKET;
  }
  const BOOL on = TRUE;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  return fd;
}

bool WinsockStarted() {
  // A function-local static is set once, even with several threads; a failed start is kept and not
  // tried again.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace prologix

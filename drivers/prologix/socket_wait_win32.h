// Winsock waits with a deadline, shared by the TCP links of the drivers:
// non-blocking sockets, so that no wait outlasts the time its call allows.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>

namespace prologix {

// Waits until `socket` can be read (or written) or `deadline` passes: true
// when it can, false with `error` 0 on time-out, or with the error.
bool AwaitSocket(SOCKET socket, bool forWriting, std::chrono::steady_clock::time_point deadline, int& error);

// A non-blocking TCP socket connected to `address` by `deadline`, each byte
// sent at once (no Nagle) and kept alive; INVALID_SOCKET with `error` set
// (WSAETIMEDOUT when the deadline passed) when it cannot be.
SOCKET ConnectSocket(const addrinfo& address, std::chrono::steady_clock::time_point deadline, int& error);

// Starts Winsock once for the library's life; the system stops it when the
// process ends. False when it does not start.
bool WinsockStarted();

}  // namespace prologix

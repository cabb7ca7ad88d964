// The non-blocking TCP connect shared by the drivers' TCP links on POSIX.
#pragma once

#include <netdb.h>

#include "drivers/prologix/link.h"

namespace prologix {

// A non-blocking socket connected to `address` by `deadline`, each byte sent
// at once (no Nagle) and kept alive; -1 with the system's error in `error`
// (ETIMEDOUT when the deadline passed). A signal does not end the wait.
int ConnectSocket(const addrinfo& address, Clock::time_point deadline, int& error);

}  // namespace prologix

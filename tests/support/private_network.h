// A network of the test's own: a fresh network namespace with only its
// loopback interface, up. There a test may listen on any port, 111 too,
// without reaching or disturbing the machine's own network.
#pragma once

#include <string>

namespace testing_support {

// Moves the calling process into a new network namespace and brings `lo` up.
// Call it first thing, before any thread is started: a namespace is a
// thread's own, and only threads started afterwards inherit it. Needs root
// (CAP_SYS_ADMIN); without it, or when the kernel refuses, returns false
// and says why in `why` (a test then skips). A second call does nothing
// and returns true.
bool EnterPrivateNetwork(std::string& why);

}  // namespace testing_support

/*
 * Gives the process a network namespace of its own, with only loopback up. The call checks for
 * root, unshares the namespace, then brings lo up through interface-flag ioctls on a datagram
 * socket. Success is remembered in a static, so later calls return at once.
 */
#include "tests/support/private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

namespace {

std::string SystemReason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool BringLoopbackUp(std::string& why) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = SystemReason("socket for the loopback interface");
    return false;
  }
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // The current flags are read first because SIOCSIFFLAGS replaces the whole set; the up and
  // running bits are then added to them.
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (up) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  if (!up) why = SystemReason("bringing lo up");
  ::close(fd);
  return up;
}

}  // namespace

bool EnterPrivateNetwork(std::string& why) {
  // This is set only after every step has succeeded, so a failed call may be tried again.
  static bool entered = false;
  if (entered) return true;
  if (::geteuid() != 0) {
    why = "a network namespace of the test's own needs root";
    return false;
  }
  if (::unshare(CLONE_NEWNET) != 0) {
    why = SystemReason("unshare(CLONE_NEWNET)");
    return false;
  }
  if (!BringLoopbackUp(why)) return false;
  entered = true;
  return true;
}

}  // namespace testing_support

/*
 * Moves bytes over a non-blocking file descriptor that FdLink closes when destroyed. Write and
 * ReadSome try the transfer first and, when it would block, wait in Await. Await uses AwaitFd and
 * turns failures and hang-ups into LinkError with the subclass's Lost message.
 */
#include "drivers/prologix/fd_link_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace prologix {

int AwaitFd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // A deadline already past gives a zero wait, so ppoll only checks the descriptor once.
    const auto left = std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd watched{fd, events, 0};
    const int ready = ppoll(&watched, 1, &wait, nullptr);
    // A signal interrupted the wait; the time left is worked out again before retrying.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return ready;
    return watched.revents;
  }
}

FdLink::FdLink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

FdLink::~FdLink() { close(fd_); }

ssize_t FdLink::SendSome(const char* bytes, std::size_t size) { return write(fd_, bytes, size); }

ssize_t FdLink::ReceiveSome(char* buffer, std::size_t size) { return read(fd_, buffer, size); }

bool FdLink::Await(short events, Clock::time_point deadline) {
  const int revents = AwaitFd(fd_, events, deadline);
  if (revents < 0) throw LinkError(Lost(errno));
  // Bytes that came before a hang-up are still read; the hang-up shows when
  // they are gone.
  if ((revents & events) != 0) return true;
  // Only hang-up or error flags came, with none of the asked events, so the link is gone.
  if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) throw LinkError(Lost(PendingError()));
  return false;
}

void FdLink::Write(std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    // A short write sends the rest on the next pass. EAGAIN, EINTR or a zero count waits for room
    // until the deadline, and any other error ends the link.
    const ssize_t sent = SendSome(bytes.data(), bytes.size());
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      throw LinkError(Lost(errno));
    } else if (!Await(POLLOUT, deadline)) {
      throw LinkError(name_ + " does not take what is sent to it: unplug the adapter, plug it in again and try again");
    }
  }
}

std::size_t FdLink::ReadSome(char* buffer, std::size_t size, Clock::time_point deadline) {
  for (;;) {
    const ssize_t got = ReceiveSome(buffer, size);
    if (got > 0) return static_cast<std::size_t>(got);
    // A read of zero bytes means the other end closed the link.
    if (got == 0) throw LinkError(Lost(0));
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) throw LinkError(Lost(errno));
    // At the deadline with nothing read, 0 is returned, as Link::ReadSome promises.
    if (!Await(POLLIN, deadline)) return 0;
  }
}

}  // namespace prologix

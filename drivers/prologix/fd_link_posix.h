// A link over a POSIX file descriptor, non-blocking, every wait bounded by
// a deadline. The serial port and the TCP connection differ only in how
// they are opened, how bytes go through, and what their failures mean.
#pragma once

#include <sys/types.h>

#include <string>

#include "drivers/prologix/link.h"

namespace prologix {

class FdLink : public Link {
 public:
  FdLink(int fd, std::string name);
  ~FdLink() override;
  FdLink(const FdLink&) = delete;
  FdLink& operator=(const FdLink&) = delete;

  void Write(std::string_view bytes, Clock::time_point deadline) override;
  std::size_t ReadSome(char* buffer, std::size_t size, Clock::time_point deadline) override;
  const std::string& Name() const override { return name_; }

 protected:
  virtual ssize_t SendSome(const char* bytes, std::size_t size);
  virtual ssize_t ReceiveSome(char* buffer, std::size_t size);
  // The message for a link that failed with `error`, or that the other end
  // closed (error 0).
  virtual std::string Lost(int error) const = 0;
  // Why the link failed, when it shows only as an error condition: a
  // socket's pending error; 0 where there is none to ask.
  virtual int PendingError() const { return 0; }

  int fd() const { return fd_; }

 private:
  // Waits for `events` until `deadline`: true when they came, false at the
  // deadline; throws when the other end hung up.
  bool Await(short events, Clock::time_point deadline);

  int fd_;
  std::string name_;
};

// Waits for `events` on `fd` until `deadline`, to the microsecond; the
// returned events, 0 at the deadline, -1 with errno on failure.
int AwaitFd(int fd, short events, Clock::time_point deadline);

}  // namespace prologix

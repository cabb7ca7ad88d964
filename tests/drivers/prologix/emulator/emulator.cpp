/*
 * Serves the controller model to a host over a pseudo-terminal or a loopback TCP port, on a thread
 * of its own. The constructor opens the port and a wake pipe, then starts Serve. Serve loops:
 * Connected waits for the host to open the port, the model says when it next has work, and
 * Exchange polls until then, hands the host's bytes to the model, runs it and writes what it
 * produced. The model and the count of opens are used under `mutex_`, since the accessors run on
 * the caller's thread. Vanish sets `stop_` and writes to the wake pipe so a sleeping poll returns
 * before the join.
 */
#include "tests/drivers/prologix/emulator/emulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace prologix_emulator {

namespace {

// How often a port nobody has open is looked at again.
constexpr std::chrono::milliseconds kIdleLook{2};
// The longest sleep, so that a stop is seen soon.
constexpr std::chrono::milliseconds kLongestSleep{50};

// errno is read when the exception is built, so Fail must follow the failing call directly; the
// message is `what`, a colon and strerror's text.
[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + strerror(errno)); }

}  // namespace

// Members are built in declaration order, so `bus_` exists before `model_`, which takes it by
// reference.
Emulator::Emulator(EmulatorOptions options) : options_(options), bus_(options.eoi, options.after), model_(options.model, bus_) {
  int wake[2];
  // The read end is watched in every Wait that polls a port, so one byte written by Vanish ends a
  // sleep; non-blocking, so that write never stalls.
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) Fail("pipe");
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  if (options_.port == EmulatorOptions::Port::kTcp) {
    OpenTcpPort();
  } else {
    OpenPseudoTerminal();
  }
  // Started last, once the port and pipe exist, since Serve uses them at once.
  thread_ = std::thread([this] { Serve(); });
}

Emulator::~Emulator() {
  // Vanish joins the thread first, so the pipe is closed only when nothing polls it.
  Vanish();
  close(wakeRead_);
  close(wakeWrite_);
}

// The slave side is made raw once here, as a USB adapter's port is a plain
// byte pipe: no echo of what the emulator sends before the driver sets it.
void Emulator::OpenPseudoTerminal() {
  listenFd_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (listenFd_ < 0 || grantpt(listenFd_) != 0 || unlockpt(listenFd_) != 0) Fail("pseudo-terminal");
  port_ = ptsname(listenFd_);
  const int slave = open(port_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) Fail("pseudo-terminal's slave");
  termios settings{};
  tcgetattr(slave, &settings);
  // Raw: no echo, no line editing, no CR or LF translation.
  cfmakeraw(&settings);
  tcsetattr(slave, TCSANOW, &settings);
  close(slave);
  // On a pseudo-terminal one descriptor is both; Vanish compares the two so that it is closed
  // once.
  connectionFd_ = listenFd_;
}

void Emulator::OpenTcpPort() {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port number stays 0, so the kernel picks a free one, which getsockname then reads back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listenFd_, 4) != 0 || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    Fail("TCP port");
  }
  port_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

void Emulator::Vanish() {
  if (thread_.joinable()) {
    // Set before the wake byte, so the woken thread sees it at the top of its loop.
    stop_ = true;
    const char wake = 1;
    (void)!write(wakeWrite_, &wake, 1);
    thread_.join();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (connectionFd_ >= 0 && connectionFd_ != listenFd_) close(connectionFd_);
  if (listenFd_ >= 0) close(listenFd_);
  connectionFd_ = listenFd_ = -1;
}

Counters Emulator::counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returned by copy under the lock, since the serving thread changes the model.
  return model_.counters();
}

std::vector<std::string> Emulator::BusLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_.BusLog();
}

int Emulator::Opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

void Emulator::Wait(int fd, short events, Clock::time_point deadline, short* revents) {
  // The sleep is kept between 0 and 50 ms: a past deadline only polls, and a far one still lets a
  // stop be seen within 50 ms. `preciseTiming` makes every wait a zero-time poll, a busy loop.
  auto left = std::clamp<Clock::duration>(deadline - Clock::now(), Clock::duration::zero(), kLongestSleep);
  if (options_.preciseTiming) left = Clock::duration::zero();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  pollfd watched[2] = {{fd, events, 0}, {wakeRead_, POLLIN, 0}};
  *revents = 0;
  // With a negative `fd` only that entry is passed, and poll ignores a negative descriptor: a
  // plain timed sleep whose `revents` stays 0.
  if (ppoll(watched, fd >= 0 ? 2 : 1, &wait, nullptr) > 0) *revents = watched[0].revents;
  if (fd < 0) *revents = 0;
}

// A pseudo-terminal shows a hang-up while no one has its slave open; a TCP
// port, a connection waiting to be accepted.
bool Emulator::Connected() {
  if (connected_) return true;
  short revents = 0;
  if (options_.port == EmulatorOptions::Port::kTcp) {
    // Up to 2 ms for a connection; accept4 fails at once when none is waiting, and Serve tries
    // again.
    Wait(listenFd_, POLLIN, Clock::now() + kIdleLook, &revents);
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    connectionFd_ = fd;
  } else {
    pollfd master{listenFd_, POLLIN, 0};
    // While no one has the slave open the master shows POLLHUP; a 2 ms sleep keeps Serve from
    // spinning.
    if (poll(&master, 1, 0) < 0 || (master.revents & POLLHUP) != 0) {
      Wait(-1, 0, Clock::now() + kIdleLook, &revents);
      return false;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  connected_ = true;
  ++opens_;
  // Bytes left over for an earlier host are dropped, and the model starts anew.
  toHost_.clear();
  model_.Open(Clock::now());
  return true;
}

void Emulator::Disconnect() {
  // Serve goes back to Connected; a pseudo-terminal keeps its master, a TCP connection is closed.
  connected_ = false;
  toHost_.clear();
  if (options_.port == EmulatorOptions::Port::kTcp) {
    close(connectionFd_);
    connectionFd_ = -1;
  }
}

void Emulator::Serve() {
  while (!stop_) {
    if (!Connected()) continue;
    Clock::time_point next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // An empty `toHost_` tells the model that all it gave has gone out.
      next = model_.NextEvent(toHost_.empty());
    }
    Exchange(next);
  }
}

// One turn: what the host sent goes to the model, what the model says goes
// to the host as far as the link takes it.
void Emulator::Exchange(Clock::time_point deadline) {
  short revents = 0;
  // POLLOUT only with bytes pending, else a writable descriptor would end every wait at once.
  Wait(connectionFd_, static_cast<short>(POLLIN | (toHost_.empty() ? 0 : POLLOUT)), deadline, &revents);
  char buffer[4096];
  if ((revents & POLLIN) != 0) {
    const ssize_t got = read(connectionFd_, buffer, sizeof buffer);
    // EAGAIN or EINTR: nothing read this turn; end of file or any other error means the host is
    // gone.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (got <= 0) return Disconnect();
    std::lock_guard<std::mutex> lock(mutex_);
    model_.Receive(std::string_view(buffer, static_cast<std::size_t>(got)), Clock::now());
  } else if ((revents & (POLLHUP | POLLERR)) != 0) {
    return Disconnect();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Run goes on every turn, with or without input, so the model's timed events happen.
    model_.Run(Clock::now(), toHost_, toHost_.empty());
  }
  if (toHost_.empty()) return;
  // A partial write leaves the rest in `toHost_` for the next turn.
  const ssize_t sent = write(connectionFd_, toHost_.data(), toHost_.size());
  if (sent > 0) {
    toHost_.erase(0, static_cast<std::size_t>(sent));
    bytesSent_ += sent;
  }
  // TCP drops the connection only, and the host may connect again; a pseudo-terminal closes its
  // master and stops the thread, so the port is gone.
  if (options_.dropAfterBytes > 0 && bytesSent_ >= options_.dropAfterBytes) {
    if (options_.port == EmulatorOptions::Port::kTcp) {
      Disconnect();
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      close(listenFd_);
      connectionFd_ = listenFd_ = -1;
      stop_ = true;
    }
  }
}

}  // namespace prologix_emulator

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "app/qt/stop_signals.h"
#include "stop_signals/stop_signals.h"

namespace app::qt {

namespace {

// Written by the handler, read by the event loop: the one way a handler may
// tell Qt anything.
int wakeEnds[2] = {-1, -1};

void WakeEventLoop() noexcept {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(wakeEnds[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

void WatchStopSignals(QObject* owner, std::function<void()> onRequest) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeEnds) != 0) return;
  auto* notifier = new QSocketNotifier(wakeEnds[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [onRequest = std::move(onRequest)] {
    char bytes[16];
    while (read(wakeEnds[0], bytes, sizeof bytes) > 0) {
    }
    onRequest();
  });
  stop_signals::InstallStopSignals(WakeEventLoop);
}

}  // namespace app::qt

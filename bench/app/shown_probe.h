// For the start-up benchmark: ends a probe program the moment its window
// has been put on the screen, and tells when that was.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace window_bench {

// Prints the monotonic clock (ns) once the first expose of `window` has
// been handled, which is when Qt has painted it, then ends the process
// without Qt's teardown, which is not part of the start-up.
class ExitWhenShown final : public QObject {
 public:
  explicit ExitWhenShown(QWidget& window) {
    window.winId();  // creates the native window, so that it can be watched
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      QTimer::singleShot(0, [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }
};

}  // namespace window_bench

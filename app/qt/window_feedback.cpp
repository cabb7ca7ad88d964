#include "app/qt/window_feedback.h"

#include <QApplication>

namespace app::qt {

void WindowFeedback::RepaintNow() { window_.repaint(); }

void WindowFeedback::ShowProgress(bool shown) {
  bar_.setVisible(shown);
  if (shown) {
    bar_.repaint();
  } else {
    window_.repaint(bar_.geometry());
  }
}

void WindowFeedback::SetProgressPosition(int position) { bar_.ShowPosition(position); }

void WindowFeedback::SetBusyCursor(bool busy) {
  // Qt stacks override cursors; the program has one busy state, and a wait
  // cursor left over by an earlier run must not outlive the next one.
  if (busy) {
    if (QApplication::overrideCursor() == nullptr) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::changeOverrideCursor(Qt::WaitCursor);
    }
  } else {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }
}

}  // namespace app::qt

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

void WindowFeedback::SetProgressPosition(int position) {
  // Qt repaints a bar at once only after a change of several pixels and
  // leaves smaller ones to the event loop, which does not run here. Painting
  // the whole bar for every pixel, on the other hand, would cost a quarter
  // of a slow bus's time: only the strip that changed is painted.
  bar_.setValue(position);
  if (bar_.isVisible() && bar_.FilledPixels(bar_.PaintedValue()) != bar_.FilledPixels(position))
    bar_.RepaintChange(bar_.PaintedValue());
}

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

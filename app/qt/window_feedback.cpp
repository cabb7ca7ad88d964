#include "app/qt/window_feedback.h"

#include <QApplication>
#include <QBackingStore>
#include <QWindow>

namespace app::qt {

void WindowFeedback::RepaintNow() {
  // The backing store holds every widget as last painted; what changed
  // since then waits in a posted update request, painted here. The whole of
  // it then goes to the screen, for what the save dialog covered until it
  // closed: the loop that would have repainted that does not run before the
  // transfer ends. Painting every widget again cost as much as all the
  // progress steps of a transfer.
  QBackingStore* store = window_.backingStore();
  QWindow* handle = window_.windowHandle();
  if (store == nullptr || handle == nullptr || !handle->isExposed()) {
    window_.repaint();
    return;
  }
  QCoreApplication::sendPostedEvents(&window_, QEvent::UpdateRequest);
  store->flush(QRegion(window_.rect()), handle);
}

void WindowFeedback::ShowProgress(bool shown) {
  // A transfer starts from nothing. Shown empty at once, the bar then has
  // a pixel to add at a time from its cached steps, where showing what the
  // last transfer left in it would cost a second whole paint at the first
  // position, to take it all away again.
  if (shown && !bar_.isVisible()) bar_.setValue(bar_.minimum());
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

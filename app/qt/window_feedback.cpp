#include "app/qt/window_feedback.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace app::qt {

namespace {

// The width that the style fills across: the bar less its frame.
ProgressScale ScaleOf(const QProgressBar& bar) {
  QStyleOptionProgressBar option;
  option.initFrom(&bar);
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.progress = bar.value();
  const int pixels = bar.style()->subElementRect(QStyle::SE_ProgressBarContents, &option, &bar).width();
  return {bar.minimum(), bar.maximum(), pixels, FillRounding::kDown};
}

}  // namespace

void LetSystemEventsThrough() {
  // On X11 the keys, the buttons and the window manager's close request
  // stay queued, in their order, until the transfer has returned to the
  // event loop.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowFeedback::RepaintNow() { window_.repaint(); }

void WindowFeedback::ShowProgress(bool shown) {
  // A transfer starts from an empty bar, not from where the last one left it.
  if (shown) {
    bar_.setValue(bar_.minimum());
    pixels_.Start(ScaleOf(bar_), bar_.minimum());
  }
  bar_.setVisible(shown);
  if (shown) {
    bar_.repaint();
  } else {
    window_.repaint(bar_.geometry());
  }
}

void WindowFeedback::SetProgressPosition(int position) {
  // Qt repaints a bar at once only after a change of several pixels and
  // leaves smaller ones to the event loop, which does not run meanwhile.
  if (pixels_.Admit(position)) {
    bar_.setValue(position);
    bar_.repaint();
  }
  if (pace_.Due(MessagePace::Clock::now())) LetSystemEventsThrough();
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

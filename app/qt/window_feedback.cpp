#include "app/qt/window_feedback.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

#include "app/qt/progress_look.h"

namespace app::qt {

namespace {

// The part of the bar that looks different at `to` than at `from`: about
// the ends of the two fills, a chunk of the style's wide on either side
// (a style draws the fill's end a few pixels beyond it, or in whole
// chunks); the whole bar where the fill begins or completes, or grows from
// the right. A style takes longer to draw its whole bar than such a
// strip, and the transfer waits for it at every change.
QRect ChangedPart(const QProgressBar& bar, int from, int to) {
  const auto atEnd = [&](int position) { return position <= bar.minimum() || position >= bar.maximum(); };
  if (atEnd(from) || atEnd(to) || bar.invertedAppearance() || bar.isRightToLeft() ||
      bar.orientation() != Qt::Horizontal)
    return bar.rect();
  const QRect area = FillArea(bar);
  const ProgressScale scale = ScaleOf(bar);
  const int fromPixels = FilledPixels(scale, from);
  const int toPixels = FilledPixels(scale, to);
  const int low = std::min(fromPixels, toPixels);
  const int high = std::max(fromPixels, toPixels);
  const int margin = bar.style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, nullptr, &bar) + 2;
  return QRect(QPoint(area.left() + low - margin, 0), QPoint(area.left() + high + margin, bar.height() - 1))
      .intersected(bar.rect());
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
    const int shown = bar_.value();
    bar_.setValue(position);
    bar_.repaint(ChangedPart(bar_, shown, position));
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

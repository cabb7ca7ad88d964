#include "app/qt/progress_bar.h"

#include <algorithm>

namespace app::qt {

int TransferProgressBar::FilledPixels(int value) const {
  const qint64 range = qint64(maximum()) - minimum();
  if (range <= 0) return 0;
  // The whole width bounds the groove that the style draws in, so no change
  // of the groove's fill goes unnoticed.
  return static_cast<int>((qint64(value) - minimum()) * width() / range);
}

void TransferProgressBar::RepaintChange(int shown) {
  // The style draws the fill inside a frame of a few pixels, so its end
  // lies within this margin of the proportion of the whole width.
  constexpr int kMargin = 4;
  const int from = FilledPixels(shown);
  const int to = FilledPixels(value());
  const int left = std::max(0, std::min(from, to) - kMargin);
  const int right = std::min(width(), std::max(from, to) + kMargin);
  repaint(QRect(left, 0, right - left, height()));
}

void TransferProgressBar::ShowPosition(int position) {
  // Qt repaints a bar at once only after a change of several pixels and
  // leaves smaller ones to the event loop, which does not run during a
  // transfer: each changed pixel is painted here, and only the strip that
  // changed. setValue itself works out a whole style option at each call,
  // which for the 4096 positions of a transfer cost as much as the paints.
  if (FilledPixels(position) == FilledPixels(value()) && position != maximum()) return;
  const int shown = PaintedValue();
  setValue(position);
  if (isVisible() && FilledPixels(shown) != FilledPixels(position)) RepaintChange(shown);
}

void TransferProgressBar::paintEvent(QPaintEvent* event) {
  QProgressBar::paintEvent(event);
  paintedValue_ = value();
  ++paintCount_;
}

}  // namespace app::qt

#include "app/qt/progress_bar.h"

namespace app::qt {

int TransferProgressBar::FilledPixels(int value) const {
  const qint64 range = qint64(maximum()) - minimum();
  if (range <= 0) return 0;
  // The whole width bounds the groove that the style draws in, so no change
  // of the groove's fill goes unnoticed.
  return static_cast<int>((qint64(value) - minimum()) * width() / range);
}

void TransferProgressBar::paintEvent(QPaintEvent* event) {
  QProgressBar::paintEvent(event);
  paintedValue_ = value();
  ++paintCount_;
}

}  // namespace app::qt

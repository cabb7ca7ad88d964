// ProgressBar1: a progress bar that knows which value it last put on the
// screen, so that a transfer paints it only when that picture changes, and
// then only the strip that changed.
#pragma once

#include <QProgressBar>

namespace app::qt {

class TransferProgressBar final : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  // The value shown by the last paint; -1 before the first one.
  int PaintedValue() const { return paintedValue_; }
  int PaintCount() const { return paintCount_; }
  // How many pixels of the bar `value` fills: two values with the same
  // count look alike.
  int FilledPixels(int value) const;
  // Paints the part of the bar that differs between showing `shown` and
  // showing the current value, at once.
  void RepaintChange(int shown);
  // Shows `position` on the screen before it returns. A position that would
  // not change a single pixel is not even taken as the value: the picture
  // is the same, and Qt's own work for a new value is most of a transfer's.
  void ShowPosition(int position);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int paintedValue_ = -1;
  int paintCount_ = 0;
};

}  // namespace app::qt

// ProgressBar1: a progress bar that knows which value it last put on the
// screen, so that a transfer paints it only when that picture changes, and
// then only the strip that changed.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QProgressBar>
#include <QSize>
#include <QStyleOptionProgressBar>
#include <limits>
#include <vector>

namespace app::qt {

class TransferProgressBar final : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

  // The value shown by the last paint; -1 before the first one.
  int PaintedValue() const { return paintedValue_; }
  // The position that the bar shows. value() follows it to within a few
  // pixels of fill during a transfer, and exactly at both ends of the range.
  int ShownValue() const;
  int PaintCount() const { return paintCount_; }
  // How many times the style itself drew the bar; the other paints put up
  // a strip that it drew before.
  int StyleDrawCount() const { return styleDrawCount_; }
  // How many pixels of the bar `value` fills: two values with the same
  // count look alike.
  int FilledPixels(int value) const;
  // Paints the part of the bar that differs between showing `shown` and
  // showing the current value, at once.
  void RepaintChange(int shown);
  // Shows `position` on the screen before it returns. A position that would
  // not change a single pixel is not even taken as the position shown: the
  // picture is the same.
  void ShowPosition(int position);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Without text the option is filled in without formatting the text that
  // it would not show: setValue fills one in at every call only to decide
  // whether to repaint, and the formatting was most of its cost.
  void initStyleOption(QStyleOptionProgressBar* option) const override;

 private:
  // What the style's picture of the bar depends on besides the value.
  struct Look {
    QSize size;
    qreal pixelRatio = 0;
    qint64 palette = 0;
    const void* style = nullptr;
    bool enabled = false;
    bool active = false;
    int minimum = 0;
    int maximum = 0;
    Qt::Orientation orientation = Qt::Horizontal;
    bool inverted = false;
    // What the window paints beneath the bar, for the steps as they
    // appear in the window.
    qint64 windowPalette = 0;
    QPoint inWindow;
    bool operator==(const Look&) const = default;
  };
  Look CurrentLook() const;
  // The strip that RepaintChange paints when the fill grows by one pixel to
  // `filled`.
  QRect StepStrip(int filled) const;
  QImage DrawnByStyle(const QRect& area);
  // Puts up the step to `filled` pixels as the window showed it the first
  // time, straight into the window's backing store; false when the window
  // cannot take it that way and Qt must paint the strip itself.
  bool PutUpStep(int filled);
  void ForgetStepsIfLookChanged();
  // Whether `position` shows the same fill as the position shown, answered
  // for most positions of a transfer from the run of values kept for it.
  bool SameFill(int position);
  // setValue without the whole repaint that it would ask for.
  void SetValueQuietly(int position);

  // The values [sameFillFrom_, sameFillTo_) fill as many pixels as
  // sameFillValue_ does, for the width and range they were worked out for:
  // some thirteen positions of a transfer in fourteen change no pixel, and
  // this answers them without a division.
  int sameFillValue_ = 0;
  qint64 sameFillFrom_ = 0;
  qint64 sameFillTo_ = 0;
  int sameFillWidth_ = -1;
  int sameFillMinimum_ = 0;
  int sameFillMaximum_ = 0;

  // Whether the look is still the one last worked out: nothing but paints
  // has reached the bar since. A transfer runs without the event loop, so
  // its steps work out the look once, at the first, instead of at every
  // pixel: that touched half a dozen objects of the window each time.
  bool lookKnown_ = false;

  // The position shown, while value() is still the one last set here.
  int shownValue_ = 0;
  int valueSet_ = std::numeric_limits<int>::min();
  int paintedValue_ = -1;
  int paintCount_ = 0;
  int styleDrawCount_ = 0;
  // The style's picture of each one-pixel step, by filled pixels, for the
  // look it was drawn in: the style takes some twenty times longer to draw
  // a strip than a copy of it takes to paint, and every transfer shows the
  // same steps again.
  Look stepsLook_;
  std::vector<QImage> steps_;
  // The same steps as the window showed them, its background and all: a
  // strip painted through QWidget::repaint costs some five times what it
  // costs to copy it into the backing store and flush it, as Qt itself does
  // at the end of a repaint.
  struct ShownStep {
    QImage image;
    QRegion inWindow;  // where it goes, in the window's coordinates
  };
  std::vector<ShownStep> shownSteps_;
};

}  // namespace app::qt

#include "app/qt/progress_bar.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace app::qt {

namespace {

// The style draws the fill inside a frame of a few pixels, so its end lies
// within this margin of the proportion of the whole width.
constexpr int kMargin = 4;

// Qt's value of the bar is brought up to the position shown once the fill
// has moved this many pixels past it.
constexpr int kValueStepPixels = 8;

// Copies the rows of `strip` into `device` at `at` (logical pixels) when the
// device is an image that takes them as they are: for a strip a few pixels
// wide, setting up a painter cost more than the copy it then made. `strip`
// is converted once to the device's format and kept so.
bool CopyRows(QPaintDevice* device, QImage& strip, QPoint at) {
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto& target = *static_cast<QImage*>(device);
  const qreal ratio = target.devicePixelRatio();
  if (ratio != strip.devicePixelRatio() || ratio != std::floor(ratio) || target.depth() != 32) return false;
  if (strip.format() != target.format()) {
    if (strip.format() != QImage::Format_ARGB32_Premultiplied || !strip.hasAlphaChannel() ||
        (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied))
      return false;
    // Only opaque pixels can be copied into a window without an alpha
    // channel as they are.
    for (int y = 0; y < strip.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(strip.constScanLine(y));
      for (int x = 0; x < strip.width(); ++x)
        if (qAlpha(row[x]) != 255) return false;
    }
    strip = strip.convertToFormat(target.format());
  }
  const QPoint origin = at * static_cast<int>(ratio);
  if (!target.rect().contains(QRect(origin, strip.size()))) return false;
  const auto bytes = static_cast<std::size_t>(strip.width()) * 4;
  const qsizetype targetStride = target.bytesPerLine();
  const qsizetype stripStride = strip.bytesPerLine();
  uchar* to = target.bits() + origin.y() * targetStride + origin.x() * 4;
  const uchar* from = strip.constBits();
  for (int y = 0, rows = strip.height(); y < rows; ++y, to += targetStride, from += stripStride)
    std::memcpy(to, from, bytes);
  return true;
}

}  // namespace

int TransferProgressBar::FilledPixels(int value) const {
  const qint64 range = qint64(maximum()) - minimum();
  if (range <= 0) return 0;
  // The whole width bounds the groove that the style draws in, so no change
  // of the groove's fill goes unnoticed.
  return static_cast<int>((qint64(value) - minimum()) * width() / range);
}

int TransferProgressBar::ShownValue() const { return value() == valueSet_ ? shownValue_ : value(); }

void TransferProgressBar::SetValueQuietly(int position) {
  // setValue asks for a paint of the whole bar, at once or at the next
  // paint, which the strip painted next would then carry out with it. The
  // strip is all that changed. Updates are held off around it as
  // setUpdatesEnabled would, without the whole paint that it asks for when
  // they are let through again.
  const bool held = testAttribute(Qt::WA_UpdatesDisabled);
  setAttribute(Qt::WA_UpdatesDisabled, true);
  setValue(position);
  setAttribute(Qt::WA_UpdatesDisabled, held);
  valueSet_ = shownValue_ = value();
}

bool TransferProgressBar::SameFill(int position) {
  const int current = ShownValue();
  if (current != sameFillValue_ || width() != sameFillWidth_ || minimum() != sameFillMinimum_ ||
      maximum() != sameFillMaximum_) {
    sameFillValue_ = current;
    sameFillWidth_ = width();
    sameFillMinimum_ = minimum();
    sameFillMaximum_ = maximum();
    sameFillFrom_ = sameFillTo_ = 0;
    const qint64 range = qint64(maximum()) - minimum();
    const int filled = FilledPixels(current);
    if (range > 0 && width() > 0 && filled >= 0) {
      // The values whose fill is at least n pixels start at
      // minimum + ceil(n * range / width).
      const auto firstFilling = [&](qint64 n) { return minimum() + (n * range + width() - 1) / width(); };
      sameFillFrom_ = firstFilling(filled);
      sameFillTo_ = firstFilling(qint64(filled) + 1);
    }
  }
  if (position >= sameFillFrom_ && position < sameFillTo_) return true;
  if (sameFillFrom_ < sameFillTo_) return false;
  return FilledPixels(position) == FilledPixels(current);
}

void TransferProgressBar::RepaintChange(int shown) {
  const int from = FilledPixels(shown);
  const int to = FilledPixels(ShownValue());
  const int left = std::max(0, std::min(from, to) - kMargin);
  const int right = std::min(width(), std::max(from, to) + kMargin);
  repaint(QRect(left, 0, right - left, height()));
}

void TransferProgressBar::ShowPosition(int position) {
  // Qt repaints a bar at once only after a change of several pixels and
  // leaves smaller ones to the event loop, which does not run during a
  // transfer: each changed pixel is painted here, and only the strip that
  // changed.
  if ((position < minimum() || position > maximum()) && (minimum() != 0 || maximum() != 0)) return;
  // Goes on from the position shown, which is a value set from outside
  // since the last position if there was one.
  shownValue_ = ShownValue();
  valueSet_ = value();
  if (SameFill(position) && position != maximum()) return;
  const int shown = PaintedValue();
  const int filled = FilledPixels(position);
  shownValue_ = position;
  // Qt's value, which is also what assistive technologies are told, follows
  // the picture every few pixels and at both ends: setValue works out a
  // whole style option and an accessibility event at each call, which at
  // every pixel cost as much as the paints themselves.
  if (isTextVisible() || position == minimum() || position == maximum() ||
      std::abs(filled - FilledPixels(valueSet_)) >= kValueStepPixels)
    SetValueQuietly(position);
  if (!isVisible() || FilledPixels(shown) == filled) return;
  // One pixel further is the step of every position but the first of a
  // transfer.
  if (filled == FilledPixels(shown) + 1 && PutUpStep(filled)) return;
  RepaintChange(shown);
}

bool TransferProgressBar::PutUpStep(int filled) {
  QWidget* top = window();
  QBackingStore* store = top->backingStore();
  QWindow* handle = top->windowHandle();
  if (store == nullptr || handle == nullptr || !handle->isExposed() || !updatesEnabled()) return false;
  ForgetStepsIfLookChanged();
  const auto index = static_cast<std::size_t>(filled);
  if (shownSteps_.size() <= index) shownSteps_.resize(index + 1);
  ShownStep& shown = shownSteps_[index];
  // The paint that the window's render makes of this widget counts as the
  // one that puts the step up.
  if (!shown.image.isNull()) {
    paintedValue_ = ShownValue();
    ++paintCount_;
  } else {
    // Painted by the window as a repaint would, this widget's strip included.
    const QRect inTop = StepStrip(filled).translated(stepsLook_.inWindow);
    const qreal ratio = top->devicePixelRatioF();
    shown.image = QImage((QSizeF(inTop.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shown.image.setDevicePixelRatio(ratio);
    shown.image.fill(Qt::transparent);
    top->render(&shown.image, QPoint(), QRegion(inTop));
    shown.inWindow = QRegion(inTop);
  }
  const QPoint at = shown.inWindow.boundingRect().topLeft();
  store->beginPaint(shown.inWindow);
  if (!CopyRows(store->paintDevice(), shown.image, at)) {
    QPainter painter(store->paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, shown.image);
  }
  store->endPaint();
  store->flush(shown.inWindow, handle);
  return true;
}

QRect TransferProgressBar::StepStrip(int filled) const {
  const int left = std::max(0, filled - 1 - kMargin);
  const int right = std::min(width(), filled + kMargin);
  return QRect(left, 0, right - left, height());
}

TransferProgressBar::Look TransferProgressBar::CurrentLook() const {
  return Look{size(), devicePixelRatioF(), palette().cacheKey(), style(), isEnabled(), isActiveWindow(),
              minimum(), maximum(), orientation(), invertedAppearance(), window()->palette().cacheKey(),
              mapTo(window(), QPoint())};
}

void TransferProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
  if (isTextVisible()) {
    QProgressBar::initStyleOption(option);
    return;
  }
  // As QProgressBar fills it in, the text left empty.
  option->initFrom(this);
  if (orientation() == Qt::Horizontal) option->state |= QStyle::State_Horizontal;
  option->minimum = minimum();
  option->maximum = maximum();
  option->progress = ShownValue();
  option->textAlignment = alignment();
  option->textVisible = false;
  option->text.clear();
  option->invertedAppearance = invertedAppearance();
  option->bottomToTop = textDirection() == QProgressBar::BottomToTop;
}

// Every paint goes through an image of its own, the strips kept for later
// and the whole bar alike, so that a strip copied later matches to the last
// bit what a whole paint shows beside it.
QImage TransferProgressBar::DrawnByStyle(const QRect& area) {
  const qreal ratio = devicePixelRatioF();
  QImage image((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // As QPainter::begin on the widget itself would set it up.
  painter.setPen(palette().color(foregroundRole()));
  painter.setBrush(palette().brush(backgroundRole()));
  painter.setFont(font());
  painter.translate(-area.topLeft());
  painter.setClipRect(area);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
  ++styleDrawCount_;
  return image;
}

void TransferProgressBar::ForgetStepsIfLookChanged() {
  // The range changes without an event, and so does the bar's place in the
  // window when one of its parents other than the window moves.
  if (lookKnown_ && minimum() == stepsLook_.minimum && maximum() == stepsLook_.maximum &&
      parentWidget() == window())
    return;
  const Look look = CurrentLook();
  if (!(look == stepsLook_)) {
    steps_.clear();
    shownSteps_.clear();
    stepsLook_ = look;
  }
  lookKnown_ = true;
}

bool TransferProgressBar::event(QEvent* event) {
  // A change of size, place, palette, style, state, screen or window
  // activation all reach the bar as events.
  if (event->type() != QEvent::Paint) lookKnown_ = false;
  return QProgressBar::event(event);
}

void TransferProgressBar::paintEvent(QPaintEvent* event) {
  ForgetStepsIfLookChanged();
  const int filled = FilledPixels(ShownValue());
  const QRect step = StepStrip(filled);
  const bool isStep = filled >= 0 && step.contains(event->rect());
  const auto index = static_cast<std::size_t>(std::max(filled, 0));
  if (isStep && index < steps_.size() && !steps_[index].isNull()) {
    QPainter(this).drawImage(step.topLeft(), steps_[index]);
  } else {
    const QRect area = isStep ? step : event->rect();
    QImage drawn = DrawnByStyle(area);
    QPainter(this).drawImage(area.topLeft(), drawn);
    if (isStep) {
      if (steps_.size() <= index) steps_.resize(index + 1);
      steps_[index] = std::move(drawn);
    }
  }
  paintedValue_ = ShownValue();
  ++paintCount_;
}

}  // namespace app::qt

#include "app/qt/viewer/trace_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "app/qt/viewer/layout_painter.h"

namespace app::qt {

namespace {

viewer::ViewKey ViewKeyOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Home: return viewer::ViewKey::kHome;
    case Qt::Key_Escape: return viewer::ViewKey::kEscape;
    case Qt::Key_Left: return viewer::ViewKey::kLeft;
    case Qt::Key_Right: return viewer::ViewKey::kRight;
    case Qt::Key_Up: return viewer::ViewKey::kUp;
    case Qt::Key_Down: return viewer::ViewKey::kDown;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return viewer::ViewKey::kPlus;
    case Qt::Key_Minus: return viewer::ViewKey::kMinus;
    case Qt::Key_B: return viewer::ViewKey::kLetterB;
    default: return viewer::ViewKey::kOther;
  }
}

plot::PixelPoint PixelOf(QPointF point) { return {point.x(), point.y()}; }

}  // namespace

TraceCanvas::TraceCanvas(char decimalMark, QWidget* parent) : QWidget(parent), decimalMark_(decimalMark) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 200);
}

TraceCanvas::~TraceCanvas() = default;

void TraceCanvas::ShowTrace(plot::Trace trace) {
  const std::optional<plot::Units> units = view_ ? std::optional<plot::Units>(view_->CurrentUnits()) : std::nullopt;
  view_.reset();
  trace_ = std::make_unique<plot::Trace>(std::move(trace));
  view_ = std::make_unique<plot::ViewState>(*trace_);
  if (units) view_->SetUnits(*units);
  boxStart_.reset();
  panFrom_.reset();
  AfterViewChange();
}

void TraceCanvas::Clear() {
  view_.reset();
  trace_.reset();
  boxStart_.reset();
  panFrom_.reset();
  AfterViewChange();
}

plot::PlotLayout TraceCanvas::Layout() const { return plot::LayOut(*view_, width(), height(), decimalMark_); }

// The plot's frame depends on the widget's size alone, never on the data.
plot::PixelRect TraceCanvas::PlotRect() const {
  if (!view_) return {};
  return plot::LayOut(*view_, width(), height(), decimalMark_).plot;
}

bool TraceCanvas::CarryOut(viewer::ViewCommand command) {
  if (command == viewer::ViewCommand::kDropBox && boxStart_) {
    boxStart_.reset();
    update();
    return false;
  }
  if (!view_ || !viewer::CarryOut(command, *view_, PlotRect())) return false;
  AfterViewChange();
  return true;
}

void TraceCanvas::AfterViewChange() {
  update();
  Q_EMIT ViewChanged();
  UpdateReadout(mapFromGlobal(QCursor::pos()));
}

void TraceCanvas::UpdateReadout(QPointF pointer) {
  QString readout;
  if (view_ && rect().contains(pointer.toPoint()))
    readout = QString::fromStdString(view_->Readout(PlotRect(), PixelOf(pointer), decimalMark_));
  Q_EMIT ReadoutChanged(readout);
}

void TraceCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!view_) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  PaintLayout(painter, Layout());
  if (boxStart_) {
    QPen pen(ToQColor(plot::kFrameColour), 0, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(*boxStart_, boxEnd_).normalized());
  }
}

void TraceCanvas::mousePressEvent(QMouseEvent* event) {
  if (!view_) return;
  if (event->button() == Qt::LeftButton) {
    boxStart_ = event->position();
    boxEnd_ = event->position();
  } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    panFrom_ = event->position();
  }
}

void TraceCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (view_ && panFrom_) {
    const QPointF moved = event->position() - *panFrom_;
    panFrom_ = event->position();
    view_->PanBy(PlotRect(), moved.x(), moved.y());
    AfterViewChange();
    return;
  }
  if (boxStart_) {
    boxEnd_ = event->position();
    update();
  }
  UpdateReadout(event->position());
}

void TraceCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && boxStart_ && view_) {
    const QPointF start = *boxStart_;
    boxStart_.reset();
    if (view_->ZoomToBox(PlotRect(), PixelOf(start), PixelOf(event->position()))) {
      AfterViewChange();
    } else {
      update();
    }
  } else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) {
    panFrom_.reset();
  }
}

void TraceCanvas::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (!view_ || delta == 0) return;
  view_->ZoomAround(PlotRect(), PixelOf(event->position()), viewer::WheelZoomFactor(delta));
  AfterViewChange();
  event->accept();
}

void TraceCanvas::keyPressEvent(QKeyEvent* event) {
  const viewer::ViewKey key = ViewKeyOf(*event);
  if (key == viewer::ViewKey::kOther || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QWidget::keyPressEvent(event);
    return;
  }
  CarryOut(viewer::CommandOfKey(key, DrawingBox()));
  event->accept();
}

void TraceCanvas::leaveEvent(QEvent* event) {
  Q_EMIT ReadoutChanged(QString());
  QWidget::leaveEvent(event);
}

}  // namespace app::qt

// The plot itself: draws the core's layout of the view at the widget's
// size and turns the pointer, the wheel and the keys into the view's
// commands. Whatever it shows, it shows one trace or nothing.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "plot/plot_layout.h"
#include "plot/trace.h"
#include "plot/view_state.h"
#include "viewer/window_keys.h"

namespace app::qt {

class TraceCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit TraceCanvas(char decimalMark, QWidget* parent = nullptr);
  ~TraceCanvas() override;

  // Shows `trace` whole, in the units shown so far when the file gives them.
  void ShowTrace(plot::Trace trace);
  void Clear();
  bool HasTrace() const { return view_ != nullptr; }
  // The view shown; null without a trace.
  const plot::ViewState* View() const { return view_.get(); }
  // The layout at the widget's present size (a trace must be shown).
  plot::PlotLayout Layout() const;

  // True when the view changed.
  bool CarryOut(viewer::ViewCommand command);
  bool DrawingBox() const { return boxStart_.has_value(); }

 Q_SIGNALS:
  // Time and values under the pointer, empty off the plot.
  void ReadoutChanged(const QString& readout);
  // Zoom, pan, units or trace: the data shown is another.
  void ViewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  plot::PixelRect PlotRect() const;
  void AfterViewChange();
  void UpdateReadout(QPointF pointer);

  const char decimalMark_;
  std::unique_ptr<plot::Trace> trace_;
  std::unique_ptr<plot::ViewState> view_;
  std::optional<QPointF> boxStart_;
  QPointF boxEnd_;
  std::optional<QPointF> panFrom_;
};

}  // namespace app::qt

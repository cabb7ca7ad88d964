#include "plot/view_state.h"

#include <algorithm>
#include <cmath>

#include "plot/axis_ticks.h"
#include "plot/axis_units.h"

namespace plot {

namespace {

// A box thinner than this is a click, not a zoom.
constexpr double kSmallestBox = 3;
// Room above and below the highest and lowest values of the whole trace.
constexpr double kVerticalMargin = 0.05;
// Closer than this, the doubles of a window's two edges stop telling apart
// the pixels between them.
constexpr double kNarrowestRelativeSpan = 1e-12;

void Widen(double& low, double& high) {
  if (high > low) return;
  const double room = low == 0 ? 1 : std::fabs(low) * 0.1;
  low -= room;
  high += room;
}

bool Drawable(double low, double high) {
  const double span = high - low;
  return std::isfinite(span) && span > 0 &&
         span > kNarrowestRelativeSpan * std::max(std::fabs(low), std::fabs(high));
}

}  // namespace

ViewState::ViewState(const Trace& trace) : trace_(&trace), units_(trace.PreferredUnits()) { Reset(); }

bool ViewState::SetUnits(Units units) {
  if (!trace_->Has(units)) return false;
  units_ = units;
  Reset();
  return true;
}

void ViewState::Reset() {
  const Trace& trace = *trace_;
  DataWindow window;
  if (trace.lines > 0 && trace.Has(units_)) {
    const double first = trace.X(units_, 0);
    const double last = trace.X(units_, trace.lines - 1);
    window.xLow = std::min(first, last);
    window.xHigh = std::max(first, last);
    window.yLow = trace.Y(units_, 0, 0);
    window.yHigh = window.yLow;
    for (int c = 0; c < trace.channels; ++c) {
      for (int i = 0; i < trace.lines; ++i) {
        const double y = trace.Y(units_, c, i);
        window.yLow = std::min(window.yLow, y);
        window.yHigh = std::max(window.yHigh, y);
      }
    }
    const double margin = (window.yHigh - window.yLow) * kVerticalMargin;
    window.yLow -= margin;
    window.yHigh += margin;
  }
  Widen(window.xLow, window.xHigh);
  Widen(window.yLow, window.yHigh);
  window_ = window;
}

PixelPoint ViewState::ToPixel(const PixelRect& plot, double x, double y) const {
  return {plot.left + (x - window_.xLow) / (window_.xHigh - window_.xLow) * plot.width,
          plot.top + (window_.yHigh - y) / (window_.yHigh - window_.yLow) * plot.height};
}

double ViewState::XAt(const PixelRect& plot, double px) const {
  return window_.xLow + (px - plot.left) / plot.width * (window_.xHigh - window_.xLow);
}

double ViewState::YAt(const PixelRect& plot, double py) const {
  return window_.yHigh - (py - plot.top) / plot.height * (window_.yHigh - window_.yLow);
}

bool ViewState::ZoomToBox(const PixelRect& plot, PixelPoint corner, PixelPoint oppositeCorner) {
  if (std::fabs(corner.x - oppositeCorner.x) < kSmallestBox || std::fabs(corner.y - oppositeCorner.y) < kSmallestBox)
    return false;
  DataWindow zoomed;
  zoomed.xLow = XAt(plot, std::min(corner.x, oppositeCorner.x));
  zoomed.xHigh = XAt(plot, std::max(corner.x, oppositeCorner.x));
  zoomed.yHigh = YAt(plot, std::min(corner.y, oppositeCorner.y));
  zoomed.yLow = YAt(plot, std::max(corner.y, oppositeCorner.y));
  if (!Drawable(zoomed.xLow, zoomed.xHigh) || !Drawable(zoomed.yLow, zoomed.yHigh)) return false;
  window_ = zoomed;
  return true;
}

void ViewState::ZoomAround(const PixelRect& plot, PixelPoint pointer, double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  const double x = XAt(plot, pointer.x);
  const double y = YAt(plot, pointer.y);
  DataWindow zoomed;
  zoomed.xLow = x - (x - window_.xLow) * factor;
  zoomed.xHigh = x + (window_.xHigh - x) * factor;
  zoomed.yLow = y - (y - window_.yLow) * factor;
  zoomed.yHigh = y + (window_.yHigh - y) * factor;
  if (!Drawable(zoomed.xLow, zoomed.xHigh) || !Drawable(zoomed.yLow, zoomed.yHigh)) return;
  window_ = zoomed;
}

void ViewState::PanBy(const PixelRect& plot, double dx, double dy) {
  const double shiftX = dx / plot.width * (window_.xHigh - window_.xLow);
  const double shiftY = dy / plot.height * (window_.yHigh - window_.yLow);
  DataWindow moved{window_.xLow - shiftX, window_.xHigh - shiftX, window_.yLow + shiftY, window_.yHigh + shiftY};
  if (!Drawable(moved.xLow, moved.xHigh) || !Drawable(moved.yLow, moved.yHigh)) return;
  window_ = moved;
}

// Both kinds of horizontal values grow (or fall) linearly with the line.
int ViewState::LineAt(const PixelRect& plot, double px) const {
  const Trace& trace = *trace_;
  if (trace.lines <= 1) return 0;
  const double first = trace.X(units_, 0);
  const double last = trace.X(units_, trace.lines - 1);
  if (last == first) return 0;
  const double position = (XAt(plot, px) - first) / (last - first) * (trace.lines - 1);
  return static_cast<int>(std::clamp(std::round(position), 0.0, trace.lines - 1.0));
}

std::string ViewState::Readout(const PixelRect& plot, PixelPoint pointer, char decimalMark) const {
  const Trace& trace = *trace_;
  if (!plot.Contains(pointer) || trace.lines == 0) return {};
  const int line = LineAt(plot, pointer.x);
  const AxisUnits axes = AxisUnitsOf(*this);
  std::string text;
  if (trace.XIsLine(units_))
    text = "Ligne " + std::to_string(line + 1);
  else
    text = "Temps " + ValueText(trace.X(units_, line), axes.x, decimalMark) + " " + axes.x.symbol;
  for (int c = 0; c < trace.channels; ++c) {
    text += "   Voie " + std::to_string(c + 1) + " : " + ValueText(trace.Y(units_, c, line), axes.y, decimalMark) + " " +
            axes.y.symbol;
  }
  return text;
}

}  // namespace plot

// What part of a trace the window shows, and how the operator's pointer
// changes it: a box to zoom into, the wheel, a drag, a reset. Everything is
// asked in pixels of the plot rectangle the layout gave.
#pragma once

#include <string>

#include "plot/trace.h"

namespace plot {

struct PixelPoint {
  double x = 0;
  double y = 0;
};

struct PixelRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
  bool Contains(PixelPoint p) const { return p.x >= left && p.x <= Right() && p.y >= top && p.y <= Bottom(); }
};

// The data shown: from xLow at the plot's left to xHigh at its right, yLow
// at its bottom to yHigh at its top.
struct DataWindow {
  double xLow = 0;
  double xHigh = 1;
  double yLow = 0;
  double yHigh = 1;
};

class ViewState {
 public:
  // The whole trace, in volts when the file gives them.
  explicit ViewState(const Trace& trace);

  const Trace& Shown() const { return *trace_; }
  Units CurrentUnits() const { return units_; }
  // False, and nothing changes, when the file does not give those units.
  // Otherwise the whole trace is shown in them.
  bool SetUnits(Units units);
  const DataWindow& Window() const { return window_; }

  // The whole trace again.
  void Reset();
  // The data under the box between two corners; a box thinner than a few
  // pixels is taken for a click and changes nothing (false).
  bool ZoomToBox(const PixelRect& plot, PixelPoint corner, PixelPoint oppositeCorner);
  // `factor` below 1 zooms in, above 1 out; the data under `pointer` stays there.
  void ZoomAround(const PixelRect& plot, PixelPoint pointer, double factor);
  // The data follows a drag of (dx, dy) pixels.
  void PanBy(const PixelRect& plot, double dx, double dy);

  // Pixel of a data point, and data point of a pixel.
  PixelPoint ToPixel(const PixelRect& plot, double x, double y) const;
  double XAt(const PixelRect& plot, double px) const;
  double YAt(const PixelRect& plot, double py) const;

  // The data line nearest to the pointer's horizontal position (from 0).
  int LineAt(const PixelRect& plot, double px) const;
  // Time (or line) and value of each channel at that line, in French with
  // `decimalMark`; empty when the pointer is outside the plot.
  std::string Readout(const PixelRect& plot, PixelPoint pointer, char decimalMark) const;

 private:
  const Trace* trace_;
  Units units_;
  DataWindow window_;
};

}  // namespace plot

/*
 * Turns a view and a pixel size into a finished layout: a plot frame inside fixed margins, ticks
 * and titles from the axis units, one clamped polyline of pixel points per channel, a legend and a
 * notice. Ticks, the zero line and points all go through the view's ToPixel with the same plot
 * rectangle, so they share one mapping. Channel lines are built only when the trace holds data in
 * the view's current units; the legend lists every channel either way.
 */
#include "plot/plot_layout.h"

#include <algorithm>
#include <cmath>

#include "plot/axis_units.h"

namespace plot {

namespace {

constexpr double kLeftMargin = 80;
constexpr double kRightMargin = 20;
constexpr double kTopMargin = 48;
constexpr double kBottomMargin = 52;
constexpr double kPixelsPerXTick = 100;
constexpr double kPixelsPerYTick = 50;
constexpr double kLegendWidth = 80;
constexpr double kLegendLineHeight = 18;
constexpr double kSwatchSize = 10;
// Points far outside the plot keep their direction but stay in the range
// every drawing system takes.
constexpr double kFarthestPixel = 1e7;

double Clamped(double pixel) { return std::clamp(pixel, -kFarthestPixel, kFarthestPixel); }

}  // namespace

PlotLayout LayOut(const ViewState& view, int width, int height, char decimalMark) {
  const Trace& trace = view.Shown();
  const Units units = view.CurrentUnits();
  const DataWindow& window = view.Window();
  const AxisUnits axes = AxisUnitsOf(view);

  PlotLayout layout;
  layout.width = width;
  layout.height = height;
  // Never narrower or shorter than 1 pixel: a 90-pixel-wide picture leaves 90 - 80 - 20 = -10,
  // taken as 1.
  layout.plot = {kLeftMargin, kTopMargin, std::max(1.0, width - kLeftMargin - kRightMargin),
                 std::max(1.0, height - kTopMargin - kBottomMargin)};
  const PixelRect& plot = layout.plot;

  // A 700-pixel plot asks for 7 horizontal ticks; a plot under 200 pixels still asks for 2.
  const int xWanted = std::max(2, static_cast<int>(plot.width / kPixelsPerXTick));
  const int yWanted = std::max(2, static_cast<int>(plot.height / kPixelsPerYTick));
  for (const TickMark& tick : AxisTicks(window.xLow, window.xHigh, xWanted, axes.x, decimalMark))
    layout.xTicks.push_back({view.ToPixel(plot, tick.value, 0).x, tick.label});
  for (const TickMark& tick : AxisTicks(window.yLow, window.yHigh, yWanted, axes.y, decimalMark))
    layout.yTicks.push_back({view.ToPixel(plot, 0, tick.value).y, tick.label});
  layout.xLabelY = plot.Bottom() + 18;
  layout.yLabelX = plot.left - 6;
  layout.xTitle = {plot.left + plot.width / 2, plot.Bottom() + 40, axes.xTitle, Anchor::kMiddle, false};
  layout.yTitle = {18, plot.top + plot.height / 2, axes.yTitle, Anchor::kMiddle, true};
  // Set only when 0 lies within the vertical range, ends included.
  if (window.yLow <= 0 && window.yHigh >= 0) layout.zeroLineY = view.ToPixel(plot, 0, 0).y;

  if (trace.Has(units)) {
    for (int c = 0; c < trace.channels; ++c) {
      ChannelLine line{kChannelColours[static_cast<std::size_t>(c)], {}};
      for (int i = 0; i < trace.lines; ++i) {
        const double x = trace.X(units, i);
        // Points are dropped by horizontal range only; those above or below the window stay,
        // clamped below, and are cut off by the clipping of the frame.
        if (x < window.xLow || x > window.xHigh) continue;
        const PixelPoint point = view.ToPixel(plot, x, trace.Y(units, c, i));
        line.points.push_back({Clamped(point.x), Clamped(point.y)});
      }
      layout.channels.push_back(std::move(line));
    }
  }

  for (int c = 0; c < trace.channels; ++c) {
    const double top = plot.top + 8 + c * kLegendLineHeight;
    const double left = plot.Right() - kLegendWidth;
    layout.legend.push_back({kChannelColours[static_cast<std::size_t>(c)],
                             {left, top, kSwatchSize, kSwatchSize},
                             {left + kSwatchSize + 6, top + kSwatchSize, "Voie " + std::to_string(c + 1),
                              Anchor::kStart, false}});
  }
  layout.title = {width / 2.0, 20, trace.title, Anchor::kMiddle, false};
  // The notice explains the other units: viewing sample steps it tells why volts are missing, and
  // it is left empty whenever those other units are present.
  const std::string& notice = units == Units::kSampleSteps ? trace.voltsUnavailable : trace.stepsUnavailable;
  layout.notice = {width / 2.0, 38, trace.Has(units == Units::kSampleSteps ? Units::kVoltsAndSeconds : Units::kSampleSteps) ? "" : notice,
                   Anchor::kMiddle, false};
  return layout;
}

}  // namespace plot

/*
 * Gives each axis its unit and title for a view: sample steps over data lines, or volts over time
 * or data lines.
 */
#include "plot/axis_units.h"

#include <algorithm>
#include <cmath>

namespace plot {

namespace {

constexpr char kLineAxisTitle[] = "Ligne de données";

}  // namespace

AxisUnits AxisUnitsOf(const ViewState& view) {
  const DataWindow& window = view.Window();
  AxisUnits axes;
  if (view.CurrentUnits() == Units::kSampleSteps) {
    axes.y.symbol = "pas";
    axes.xTitle = kLineAxisTitle;
    axes.yTitle = "Échantillon (pas)";
    return axes;
  }
  // The unit follows the larger magnitude of the two ends, e.g. 3 for a window from -3 to 0.5.
  axes.y = VoltUnit(std::max(std::fabs(window.yLow), std::fabs(window.yHigh)));
  // The shown trace decides whether x counts lines.
  if (view.Shown().XIsLine(Units::kVoltsAndSeconds)) {
    axes.xTitle = kLineAxisTitle;
  } else {
    axes.x = TimeUnit(std::max(std::fabs(window.xLow), std::fabs(window.xHigh)));
    axes.xTitle = "Temps (" + axes.x.symbol + ")";
  }
  axes.yTitle = "Tension (" + axes.y.symbol + ")";
  return axes;
}

}  // namespace plot

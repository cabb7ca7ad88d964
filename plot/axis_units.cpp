#include "plot/axis_units.h"

#include <algorithm>
#include <cmath>

namespace plot {

AxisUnits AxisUnitsOf(const ViewState& view) {
  const DataWindow& window = view.Window();
  AxisUnits axes;
  if (view.CurrentUnits() == Units::kSampleSteps) {
    axes.y.symbol = "pas";
    axes.xTitle = "Ligne de données";
    axes.yTitle = "Échantillon (pas)";
    return axes;
  }
  axes.x = TimeUnit(std::max(std::fabs(window.xLow), std::fabs(window.xHigh)));
  axes.y = VoltUnit(std::max(std::fabs(window.yLow), std::fabs(window.yHigh)));
  axes.xTitle = "Temps (" + axes.x.symbol + ")";
  axes.yTitle = "Tension (" + axes.y.symbol + ")";
  return axes;
}

}  // namespace plot

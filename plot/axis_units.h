// The unit and title of each axis for what a view shows.
#pragma once

#include <string>

#include "plot/axis_ticks.h"
#include "plot/view_state.h"

namespace plot {

struct AxisUnits {
  AxisUnit x;
  AxisUnit y;
  std::string xTitle;  // "Temps (ms)", "Ligne de données"
  std::string yTitle;  // "Tension (V)", "Échantillon (pas)"
};

// Seconds and volts in the largest unit that keeps the window's largest
// value at 1 or more; lines and sample steps as they are.
AxisUnits AxisUnitsOf(const ViewState& view);

}  // namespace plot

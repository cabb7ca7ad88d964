// The drawing without a window: the export read, laid out at the SVG's
// size and written beside OUT, taking its place only once complete.
#pragma once

#include <string>

#include "plot/plot_layout.h"

namespace viewer {

inline constexpr int kSvgWidth = 1000;
inline constexpr int kSvgHeight = 600;

// Empty when OUT holds the drawing; otherwise the sentences for the
// operator (a refused file leaves OUT as it was).
std::string WriteSvgOfExport(const std::string& exportPath, const std::string& svgPath, char decimalMark);

// A window's view as it lays it out, into OUT the same way; empty when
// written, otherwise the sentence for the operator.
std::string WriteSvgOfLayout(const plot::PlotLayout& layout, const std::string& svgPath);

}  // namespace viewer

// The layout as an SVG document: the same bytes on every platform, numbers
// written by the program's own fixed rule, one polyline per channel with a
// point for every data line in view, none left out.
#pragma once

#include <string>

#include "plot/plot_layout.h"

namespace plot {

std::string SvgDocument(const PlotLayout& layout);

// A pixel coordinate as the document writes it: two decimals, '.' mark.
std::string PixelText(double pixel);

}  // namespace plot

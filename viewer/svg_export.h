// Pictures written to files, the same way by the command and by every
// window: beside OUT first, taking its place only once complete, so that a
// failed write never costs the picture OUT held.
#pragma once

#include <string>
#include <string_view>

#include "plot/plot_layout.h"

namespace viewer {

inline constexpr int kSvgWidth = 1000;
inline constexpr int kSvgHeight = 600;

// The drawing without a window: the export read and laid out at the SVG's
// size. Empty when OUT holds the drawing; otherwise the sentences for the
// operator (a refused file leaves OUT as it was).
std::string WriteSvgOfExport(const std::string& exportPath, const std::string& svgPath, char decimalMark);

// `bytes` into OUT: empty when written, otherwise the reason, in the
// operator's words, for ExportFailure (window_texts.h) to tell.
std::string WritePictureFile(std::string_view bytes, const std::string& path);

// A window's view as it lays it out, as an SVG document into OUT: empty
// when written, otherwise the reason, as WritePictureFile gives it.
std::string WriteSvgOfLayout(const plot::PlotLayout& layout, const std::string& svgPath);

}  // namespace viewer

// Draws a laid-out view with QPainter, item for item as the SVG writer
// writes it: the window, its PNG and the benchmark all draw through here.
#pragma once

#include <QPainter>

#include "plot/plot_layout.h"

namespace app::qt {

QColor ToQColor(const plot::Colour& colour);

// The whole picture over (0, 0, layout.width, layout.height).
void PaintLayout(QPainter& painter, const plot::PlotLayout& layout);

}  // namespace app::qt

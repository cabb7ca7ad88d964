// Draws what the core laid out onto a device context with GDI: the
// window's picture and the PNG export are the same drawing.
#pragma once

#include <windows.h>

#include <string>

#include "plot/plot_layout.h"

namespace app::win32 {

// The whole layout, its background included, at the context's origin.
void PaintLayout(HDC dc, const plot::PlotLayout& layout);

// A file's refusal in place of any plot: the sentence on white, nothing
// else. `text` is UTF-8.
void PaintRefusal(HDC dc, const RECT& area, const std::string& text);

}  // namespace app::win32

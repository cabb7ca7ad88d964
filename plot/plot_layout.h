// Everything a window or the SVG writer draws for a view at a pixel size,
// already in pixels and text: the front ends only draw it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot/view_state.h"

namespace plot {

struct Colour {
  std::uint8_t red, green, blue;
};

// Voie 1, Voie 2.
inline constexpr std::array<Colour, 2> kChannelColours = {Colour{0x1f, 0x4e, 0xc8}, Colour{0xd0, 0x40, 0x00}};
// The rest of the picture, so that every drawing of a layout looks alike.
inline constexpr Colour kBackgroundColour{0xff, 0xff, 0xff};
inline constexpr Colour kGridColour{0xd8, 0xd8, 0xd8};
inline constexpr Colour kFrameColour{0x00, 0x00, 0x00};
inline constexpr Colour kZeroLineColour{0x80, 0x80, 0x80};
inline constexpr Colour kNoticeColour{0xa0, 0x00, 0x00};

struct AxisTick {
  double pixel;  // x of a vertical grid line, or y of a horizontal one
  std::string label;
};

enum class Anchor { kStart, kMiddle, kEnd };

struct TextItem {
  double x = 0;
  double y = 0;  // the text's baseline
  std::string text;
  Anchor anchor = Anchor::kStart;
  bool vertical = false;  // turned a quarter anticlockwise about (x, y)
};

struct ChannelLine {
  Colour colour;
  // One point per data line in the window's horizontal range, in line order.
  std::vector<PixelPoint> points;
};

struct LegendEntry {
  Colour colour;
  PixelRect swatch;
  TextItem label;  // "Voie 1", "Voie 2"
};

struct PlotLayout {
  int width = 0;
  int height = 0;
  PixelRect plot;  // the frame; lines are clipped to it
  std::vector<AxisTick> xTicks;  // labels centred under the plot at xLabelY
  std::vector<AxisTick> yTicks;  // labels ending left of the plot at yLabelX
  double xLabelY = 0;
  double yLabelX = 0;
  TextItem xTitle;
  TextItem yTitle;
  std::optional<double> zeroLineY;  // when 0 is in the vertical range
  std::vector<ChannelLine> channels;
  std::vector<LegendEntry> legend;
  TextItem title;   // the file's name
  TextItem notice;  // why volts or sample steps are not shown; may be empty
};

// About one horizontal tick per 100 pixels, one vertical per 50.
PlotLayout LayOut(const ViewState& view, int width, int height, char decimalMark);

}  // namespace plot

/*
 * Writes a PlotLayout as one standalone SVG document string, drawing in a fixed order so later
 * items paint over earlier ones: background, grid and tick labels, zero line, clipped channel
 * polylines, frame, legend, then axis titles, file title and notice. Pixel values are written with
 * '.' as decimal mark whatever mark the tick labels use, and every text goes through XML escaping.
 */
#include "plot/svg_writer.h"

#include <cmath>
#include <cstdio>

#include "plot/axis_ticks.h"

namespace plot {

namespace {

std::string Escaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Each byte below 0x20 other than tab, line feed and return included, becomes a space, so a
  // label stays on one line; bytes of UTF-8 letters are at least 0x80 as unsigned and pass
  // unchanged.
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default:
        // XML takes no control characters but tab, line feed and return.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') escaped += ' ';
        else escaped += c;
    }
  }
  return escaped;
}

std::string ColourText(const Colour& colour) {
  // Eight bytes hold '#', six hex digits and the terminator; each component, at most 0xff, takes
  // exactly two digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

const char* AnchorText(Anchor anchor) {
  switch (anchor) {
    case Anchor::kStart: return "start";
    case Anchor::kMiddle: return "middle";
    case Anchor::kEnd: return "end";
  }
  return "start";
}

void Text(std::string& svg, const TextItem& item, const char* extra = "") {
  // An empty text, such as a notice with nothing to say, writes no element at all.
  if (item.text.empty()) return;
  svg += "<text x=\"" + PixelText(item.x) + "\" y=\"" + PixelText(item.y) + "\" text-anchor=\"" +
         AnchorText(item.anchor) + "\"";
  // Rotating by -90 about the baseline point itself turns the text anticlockwise without moving
  // its anchor.
  if (item.vertical) svg += " transform=\"rotate(-90 " + PixelText(item.x) + " " + PixelText(item.y) + ")\"";
  svg += extra;
  svg += '>';
  svg += Escaped(item.text);
  svg += "</text>\n";
}

void Line(std::string& svg, double x1, double y1, double x2, double y2, const Colour& colour) {
  svg += "<line x1=\"" + PixelText(x1) + "\" y1=\"" + PixelText(y1) + "\" x2=\"" + PixelText(x2) + "\" y2=\"" +
         PixelText(y2) + "\" stroke=\"" + ColourText(colour) + "\"/>\n";
}

std::string RectAttributes(const PixelRect& rect) {
  return "x=\"" + PixelText(rect.left) + "\" y=\"" + PixelText(rect.top) + "\" width=\"" + PixelText(rect.width) +
         "\" height=\"" + PixelText(rect.height) + "\"";
}

}  // namespace

// Rounds to hundredths of a pixel: 3.14159 becomes 314, written with two decimals and '.' as SVG
// numbers need.
std::string PixelText(double pixel) { return FixedText(std::llround(pixel * 100), 2, '.'); }

std::string SvgDocument(const PlotLayout& layout) {
  const std::string width = std::to_string(layout.width);
  const std::string height = std::to_string(layout.height);
  const PixelRect& plot = layout.plot;
  std::string svg;
  std::size_t points = 0;
  for (const ChannelLine& channel : layout.channels) points += channel.points.size();
  // About 16 bytes per point covers two coordinates, their comma and the space; 4096 covers the
  // rest of the picture.
  svg.reserve(4096 + points * 16);

  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
         width + " " + height + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<title>" + Escaped(layout.title.text) + "</title>\n";
  // The clip path reuses the frame rectangle, so clamped points far outside still draw only inside
  // the frame.
  svg += "<defs><clipPath id=\"plot\"><rect " + RectAttributes(plot) + "/></clipPath></defs>\n";
  svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + ColourText(kBackgroundColour) + "\"/>\n";

  for (const AxisTick& tick : layout.xTicks) {
    Line(svg, tick.pixel, plot.top, tick.pixel, plot.Bottom(), kGridColour);
    Text(svg, {tick.pixel, layout.xLabelY, tick.label, Anchor::kMiddle, false});
  }
  for (const AxisTick& tick : layout.yTicks) {
    Line(svg, plot.left, tick.pixel, plot.Right(), tick.pixel, kGridColour);
    // Moving the baseline 4 pixels down sets the 12-pixel labels roughly level with their grid
    // line.
    Text(svg, {layout.yLabelX, tick.pixel + 4, tick.label, Anchor::kEnd, false});
  }
  if (layout.zeroLineY) Line(svg, plot.left, *layout.zeroLineY, plot.Right(), *layout.zeroLineY, kZeroLineColour);

  svg += "<g clip-path=\"url(#plot)\" fill=\"none\" stroke-width=\"1\">\n";
  for (const ChannelLine& channel : layout.channels) {
    svg += "<polyline stroke=\"" + ColourText(channel.colour) + "\" points=\"";
    bool first = true;
    for (const PixelPoint& point : channel.points) {
      if (!first) svg += ' ';
      first = false;
      svg += PixelText(point.x);
      svg += ',';
      svg += PixelText(point.y);
    }
    svg += "\"/>\n";
  }
  svg += "</g>\n";
  // The frame comes after the lines so channel strokes never cover it.
  svg += "<rect " + RectAttributes(plot) + " fill=\"none\" stroke=\"" + ColourText(kFrameColour) + "\"/>\n";

  for (const LegendEntry& entry : layout.legend) {
    svg += "<rect " + RectAttributes(entry.swatch) + " fill=\"" + ColourText(entry.colour) + "\"/>\n";
    Text(svg, entry.label);
  }
  Text(svg, layout.xTitle);
  Text(svg, layout.yTitle);
  Text(svg, layout.title, " font-size=\"16\"");
  Text(svg, layout.notice, (" fill=\"" + ColourText(kNoticeColour) + "\"").c_str());
  svg += "</svg>\n";
  return svg;
}

}  // namespace plot

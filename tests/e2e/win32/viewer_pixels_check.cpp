// Checks a screenshot of the viewer's window against the core's layout of
// the same export at the size the window opens at (the --svg size):
//   viewer_pixels_check EXPORT SCREEN.ppm        the plot is there, and
//     every sample's pixel has its channel's colour (or that of a channel
//     or the frame drawn over it), and every pixel of a channel's colour lies on that
//     channel's line as laid out: nothing drawn where the core put nothing;
//   viewer_pixels_check --no-plot SCREEN.ppm     no frame and no pixel of
//     either channel's colour anywhere, and the refusal's text is shown.
// The screen is a binary PPM (xwdtopnm); the drawing is found on it by its
// frame. Says what it found on standard output; exit status 0 when right.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/view_state.h"
#include "viewer/svg_export.h"

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Screen {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const std::size_t k = (static_cast<std::size_t>(y) * width + x) * 3;
    return {bytes[k], bytes[k + 1], bytes[k + 2]};
  }
};

std::optional<Screen> ReadPpm(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Screen screen;
  file >> magic >> screen.width >> screen.height >> maxval;
  if (!file || magic != "P6" || maxval != 255) return std::nullopt;
  file.get();
  screen.bytes.resize(static_cast<std::size_t>(screen.width) * screen.height * 3);
  file.read(reinterpret_cast<char*>(screen.bytes.data()), static_cast<std::streamsize>(screen.bytes.size()));
  if (!file) return std::nullopt;
  return screen;
}

Rgb ColourOf(const plot::Colour& c) { return {c.red, c.green, c.blue}; }
int Pixel(double v) { return static_cast<int>(std::lround(v)); }
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRefusalColour{0xa0, 0, 0};

// The top-left corner of a frame `width` by `height` pixels drawn in black,
// sides included.
std::optional<std::pair<int, int>> FindFrame(const Screen& screen, int width, int height) {
  for (int y = 0; y + height < screen.height; ++y) {
    int run = 0;
    for (int x = 0; x < screen.width; ++x) {
      run = screen.At(x, y) == kBlack ? run + 1 : 0;
      if (run == width + 1) {
        const int left = x - width;
        // Black sides, white just outside and a plot that is not all black.
        if (screen.At(left, y + height) == kBlack && screen.At(x, y + height) == kBlack &&
            screen.At(left, y + height / 2) == kBlack && screen.At(x, y + height / 2) == kBlack &&
            !(screen.At(left + 2, y - 1) == kBlack) && !(screen.At(left + 2, y + 2) == kBlack))
          return std::make_pair(left, y);
      }
    }
  }
  return std::nullopt;
}

double DistanceToSegment(double px, double py, const plot::PixelPoint& a, const plot::PixelPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  double t = length == 0 ? 0 : ((px - a.x) * dx + (py - a.y) * dy) / length;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The line as drawn joins the rounded points.
bool OnLine(const std::vector<plot::PixelPoint>& line, double px, double py) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    const plot::PixelPoint a{std::round(line[k].x), std::round(line[k].y)};
    const plot::PixelPoint b = k + 1 < line.size() ? plot::PixelPoint{std::round(line[k + 1].x), std::round(line[k + 1].y)} : a;
    if (std::max(a.x, b.x) < px - 1.5 || std::min(a.x, b.x) > px + 1.5) continue;
    if (DistanceToSegment(px, py, a, b) <= 1.0) return true;
  }
  return false;
}

int CheckNoPlot(const Screen& screen) {
  long channelPixels = 0, refusalPixels = 0;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const Rgb p = screen.At(x, y);
      for (const plot::Colour& c : plot::kChannelColours) channelPixels += p == ColourOf(c);
      refusalPixels += p == kRefusalColour;
    }
  // The frame of the plot at the window's first size, or any larger one.
  const bool frame = FindFrame(screen, viewer::kSvgWidth - 100, 1).has_value();
  std::cout << "channel-coloured pixels " << channelPixels << ", refusal-coloured pixels " << refusalPixels
            << ", frame " << (frame ? "found" : "none") << "\n";
  return channelPixels == 0 && refusalPixels >= 20 && !frame ? 0 : 1;
}

int CheckPlot(const std::string& exportPath, const Screen& screen) {
  const plot::ExportReading reading = plot::ReadExportFile(exportPath);
  if (!reading.trace) {
    std::cout << "the export is refused: " << reading.refusal << "\n";
    return 1;
  }
  const plot::ViewState view(*reading.trace);
  const plot::PlotLayout layout = plot::LayOut(view, viewer::kSvgWidth, viewer::kSvgHeight, '.');
  const int left = Pixel(layout.plot.left), top = Pixel(layout.plot.top);
  const int right = Pixel(layout.plot.Right()), bottom = Pixel(layout.plot.Bottom());
  const auto frame = FindFrame(screen, right - left, bottom - top);
  if (!frame) {
    std::cout << "no frame of the layout's size on the screen\n";
    return 1;
  }
  const int ox = frame->first - left, oy = frame->second - top;
  int failures = 0;
  // Each sample's own pixel: its channel's colour, or a later channel's
  // drawn over it.
  const std::size_t channels = layout.channels.size();
  for (std::size_t c = 0; c < channels; ++c) {
    long wrong = 0;
    for (const plot::PixelPoint& point : layout.channels[c].points) {
      const Rgb p = screen.At(ox + Pixel(point.x), oy + Pixel(point.y));
      // The frame is drawn over the lines, as in the SVG.
      const bool onFrame = Pixel(point.x) == left || Pixel(point.x) == right || Pixel(point.y) == top ||
                           Pixel(point.y) == bottom;
      bool ok = onFrame && p == kBlack;
      for (std::size_t later = c; later < channels; ++later) ok = ok || p == ColourOf(layout.channels[later].colour);
      if (!ok && ++wrong <= 3)
        std::cout << "Voie " << c + 1 << ": the sample at (" << Pixel(point.x) << ", " << Pixel(point.y)
                  << ") is (" << p.r << ", " << p.g << ", " << p.b << ")\n";
    }
    std::cout << "Voie " << c + 1 << ": " << layout.channels[c].points.size() - wrong << " of "
              << layout.channels[c].points.size() << " samples where the core put them\n";
    failures += wrong > 0;
  }
  // Every pixel of a channel's colour, legend swatches aside, is on that
  // channel's line; a channel the layout lacks has none.
  for (std::size_t c = 0; c < plot::kChannelColours.size(); ++c) {
    const Rgb colour = ColourOf(plot::kChannelColours[c]);
    long count = 0, astray = 0;
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) {
        if (!(screen.At(ox + x, oy + y) == colour)) continue;
        bool swatch = false;
        for (const plot::LegendEntry& entry : layout.legend)
          swatch = swatch || (x >= Pixel(entry.swatch.left) && x < Pixel(entry.swatch.Right()) &&
                              y >= Pixel(entry.swatch.top) && y < Pixel(entry.swatch.Bottom()));
        if (swatch) continue;
        ++count;
        if (c >= channels || !OnLine(layout.channels[c].points, x, y)) {
          if (++astray <= 3) std::cout << "Voie " << c + 1 << ": a pixel off its line at (" << x << ", " << y << ")\n";
        }
      }
    std::cout << "Voie " << c + 1 << ": " << count << " pixels of its colour, " << astray << " off its line\n";
    failures += astray > 0;
    if (c < channels && count == 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: viewer_pixels_check (EXPORT | --no-plot) SCREEN.ppm\n";
    return 2;
  }
  const std::optional<Screen> screen = ReadPpm(argv[2]);
  if (!screen) {
    std::cout << "not a binary PPM of 8-bit colours: " << argv[2] << "\n";
    return 1;
  }
  return std::string(argv[1]) == "--no-plot" ? CheckNoPlot(*screen) : CheckPlot(argv[1], *screen);
}

// The SVG document, parsed back: one point per sample in line order, each
// on its value's pixel, for every kind of export.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/svg_writer.h"
#include "plot/view_state.h"
#include "tests/plot/export_bytes.h"

namespace {

// The points of every polyline, in document order.
std::vector<std::vector<plot::PixelPoint>> Polylines(const std::string& svg) {
  // Each "<polyline " found starts a new line of points, taken from the text of its points
  // attribute. That text is parsed as "x,y" pairs with strtod, with single spaces between pairs.
  std::vector<std::vector<plot::PixelPoint>> lines;
  const std::string start = "<polyline ";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    // 8 is the length of `points="`, so from is the first character of the value.
    const std::size_t from = svg.find("points=\"", at) + 8;
    const std::string points = svg.substr(from, svg.find('"', from) - from);
    std::vector<plot::PixelPoint> line;
    const char* p = points.c_str();
    while (*p != '\0') {
      char* end = nullptr;
      const double x = std::strtod(p, &end);
      EXPECT_EQ(*end, ',');
      const double y = std::strtod(end + 1, &end);
      line.push_back({x, y});
      // After y, one space is skipped to reach the next pair. At the end of the value, *end is
      // '\0' and the loop stops.
      p = *end == ' ' ? end + 1 : end;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// One export configuration to draw: raw or scaled, one or two channels, the field separator, and
// the decimal mark used both to write the export and to lay out the labels.
struct SvgKind {
  bool raw, two;
  const char* separator;
  char mark;
};

class SvgOfExport : public ::testing::TestWithParam<SvgKind> {};

// There must be one polyline per channel, each with one point per line. The x values must strictly
// increase and run from the plot's left edge to its right. Each y must lie within a pixel of the
// sample's volts mapped linearly into the view's window.
TEST_P(SvgOfExport, HasOnePointPerSampleInOrderOnItsValuesPixel) {
  const SvgKind& kind = GetParam();
  // Squaring spreads the samples over -1500 to 1500 with no simple pattern, so a point drawn out
  // of order or on the wrong pixel would show.
  const auto samples = plot_testing::Samples([](int k) { return (k * k) % 3001 - 1500; });
  const plot::ExportReading reading = plot::ReadExport(
      plot_testing::ExportBytes("110+0002-00102.5E-031.0E-06", samples, {kind.raw, kind.two, kind.separator, kind.mark}),
      "wave.txt");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  const plot::Trace& trace = *reading.trace;
  const plot::ViewState view(trace);
  const plot::PlotLayout layout = plot::LayOut(view, 1000, 600, kind.mark);
  const auto lines = Polylines(plot::SvgDocument(layout));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(trace.channels));
  const plot::DataWindow& window = view.Window();
  for (int c = 0; c < trace.channels; ++c) {
    const auto& points = lines[static_cast<std::size_t>(c)];
    ASSERT_EQ(points.size(), static_cast<std::size_t>(trace.lines));
    for (int i = 0; i < trace.lines; ++i) {
      const auto& point = points[static_cast<std::size_t>(i)];
      if (i > 0) {
        ASSERT_GT(point.x, points[static_cast<std::size_t>(i) - 1].x) << "line " << i;
      }
      // The volts's height in the plot, from the window's own edges.
      const double value = trace.volts[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
      // A value at window.yLow lands on the plot's bottom edge and one at yHigh on its top edge:
      // Bottom minus the fraction of the window's height times the plot's height.
      const double expected =
          layout.plot.Bottom() - (value - window.yLow) / (window.yHigh - window.yLow) * layout.plot.height;
      ASSERT_NEAR(point.y, expected, 1.0) << "line " << i;
    }
    EXPECT_NEAR(points.front().x, layout.plot.left, 1.0);
    EXPECT_NEAR(points.back().x, layout.plot.Right(), 1.0);
  }
}

// Between them, the six kinds cover raw and scaled exports, one and two channels, no separator,
// multi-character separators, and ',' used both as separator and as mark.
INSTANTIATE_TEST_SUITE_P(Kinds, SvgOfExport,
                         ::testing::Values(SvgKind{true, false, ";", '.'}, SvgKind{true, true, "", '.'},
                                           SvgKind{false, false, " ", '.'}, SvgKind{false, true, ",", ','},
                                           SvgKind{false, false, "", ','}, SvgKind{false, true, " | ", '.'}));

// Laying out the same view twice must give byte-identical SVG. The title must come out with '<'
// and '&' escaped, along with the channel legends and the axis titles.
TEST(Svg, IsTheSameBytesForTheSameLayoutAndCarriesTitleLegendAndMarkedLabels) {
  const auto samples = plot_testing::Samples([](int k) { return k % 400 - 200; });
  const plot::ExportReading reading = plot::ReadExport(
      plot_testing::ExportBytes("110+0000+00002.5E-031.0E-06", samples, {false, true, ";", '.'}), "a<b&c.txt");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  const plot::ViewState view(*reading.trace);
  // The labels are laid out under ',', so a time tick is written "0,5" while pixel coordinates
  // keep their point.
  const std::string svg = plot::SvgDocument(plot::LayOut(view, 1000, 600, ','));
  EXPECT_EQ(svg, plot::SvgDocument(plot::LayOut(view, 1000, 600, ',')));
  EXPECT_NE(svg.find(">a&lt;b&amp;c.txt</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Voie 1</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Voie 2</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Temps (ms)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Tension (mV)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">0,5</text>"), std::string::npos) << "a time label with the comma";
  // The document must end with exactly "</svg>\n", which is 7 characters.
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

// 12.345678 rounds to 12.35, and whole numbers still get two decimals.
TEST(Svg, PixelsAreWrittenWithTwoDecimalsAndAPoint) {
  EXPECT_EQ(plot::PixelText(12.345678), "12.35");
  EXPECT_EQ(plot::PixelText(-0.5), "-0.50");
  EXPECT_EQ(plot::PixelText(600), "600.00");
}

}  // namespace

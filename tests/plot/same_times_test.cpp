// An export whose times all read the same (an H-norm of 0, or one too small
// for a double) is drawn against the data line, in volts, rather than as
// one vertical line of every sample; an export with times is drawn against
// them.
#include <gtest/gtest.h>

#include <algorithm>

#include "plot/axis_units.h"
#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/svg_writer.h"
#include "plot/view_state.h"
#include "tests/plot/export_bytes.h"

namespace {

struct TimesCase {
  const char* name;
  const char* header;  // V-norm 2.5 mV, then H-norm
  bool raw;
  bool twoChannels;
  bool sameTimes;
};

void PrintTo(const TimesCase& c, std::ostream* out) { *out << c.name; }

class ExportTimes : public ::testing::TestWithParam<TimesCase> {};

TEST_P(ExportTimes, AreTheHorizontalAxisOnlyWhenTheyDiffer) {
  const TimesCase& c = GetParam();
  // Sample k is k - 2049 steps: every line's value differs from the last.
  const auto samples = plot_testing::Samples([](int k) { return k - 2049; });
  const plot::ExportReading reading =
      plot::ReadExport(plot_testing::ExportBytes(c.header, samples, {c.raw, c.twoChannels, ";", '.'}), "w.txt");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  const plot::Trace& trace = *reading.trace;
  ASSERT_TRUE(trace.HasVolts());
  EXPECT_EQ(trace.timesAllEqual, c.sameTimes);

  const plot::ViewState view(trace);
  ASSERT_EQ(view.CurrentUnits(), plot::Units::kVoltsAndSeconds);
  const plot::PlotLayout layout = plot::LayOut(view, 1000, 600, '.');
  ASSERT_EQ(layout.channels.size(), static_cast<std::size_t>(c.twoChannels ? 2 : 1));
  // Either way every line is drawn across the whole plot, left to right.
  for (const plot::ChannelLine& line : layout.channels) {
    ASSERT_EQ(line.points.size(), static_cast<std::size_t>(trace.lines));
    EXPECT_DOUBLE_EQ(line.points.front().x, layout.plot.left);
    EXPECT_DOUBLE_EQ(line.points.back().x, layout.plot.Right());
    EXPECT_TRUE(std::is_sorted(line.points.begin(), line.points.end(),
                               [](const plot::PixelPoint& a, const plot::PixelPoint& b) { return a.x < b.x; }));
  }
  EXPECT_GE(layout.xTicks.size(), 2u);
  EXPECT_EQ(layout.xTitle.text, c.sameTimes ? "Ligne de données" : "Temps (ms)");
  EXPECT_EQ(layout.yTitle.text, "Tension (V)");

  // The readout names the line where there are no times to name.
  const plot::PixelPoint middle{layout.plot.left + layout.plot.width / 2, layout.plot.top + 10};
  const std::string readout = view.Readout(layout.plot, middle, ',');
  EXPECT_EQ(readout.rfind(c.sameTimes ? "Ligne " : "Temps ", 0), 0u) << readout;
  EXPECT_NE(readout.find(" V"), std::string::npos) << readout;

  // The SVG document shows what the layout says.
  const std::string svg = plot::SvgDocument(layout);
  EXPECT_NE(svg.find(c.sameTimes ? ">Ligne de données</text>" : ">Temps (ms)</text>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExportTimes,
    ::testing::Values(TimesCase{"ScaledZeroHNorm", "110+0000+00002.5E-030.0E 00", false, false, true},
                      TimesCase{"ScaledHNormBelowADouble", "110+0000+00002.5E-031.E-400", false, false, true},
                      TimesCase{"ScaledTwoChannelsHNormBelowADouble", "110+0000+00002.5E-031.E-400", false, true, true},
                      TimesCase{"RawHNormBelowADouble", "110+0000+00002.5E-031.E-400", true, false, true},
                      TimesCase{"ScaledMicrosecondLines", "110+0000+00002.5E-031.0E-06", false, false, false},
                      TimesCase{"RawMicrosecondLines", "110+0000+00002.5E-031.0E-06", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExportTimes, ZoomAndSampleStepsStillWorkAgainstTheLine) {
  const auto samples = plot_testing::Samples([](int k) { return k - 2049; });
  const plot::ExportReading reading = plot::ReadExport(
      plot_testing::ExportBytes("110+0000+00002.5E-031.E-400", samples, {false, false, ";", '.'}), "w.txt");
  ASSERT_TRUE(reading.trace) << reading.refusal;
  plot::ViewState view(*reading.trace);
  const plot::PixelRect plot{100, 50, 800, 400};
  ASSERT_TRUE(view.ZoomToBox(plot, {100, 50}, {500, 450}));
  // The left half of the lines, 1 to about 2048.
  EXPECT_DOUBLE_EQ(view.Window().xLow, 1);
  EXPECT_NEAR(view.Window().xHigh, 2048.5, 1);
  EXPECT_EQ(view.LineAt(plot, 100), 0);
  ASSERT_TRUE(view.SetUnits(plot::Units::kSampleSteps));
  EXPECT_EQ(plot::AxisUnitsOf(view).yTitle, "Échantillon (pas)");
}

}  // namespace

// The keys every viewer window shares: arrows pan by a tenth of the plot,
// '+' and '-' zoom about its centre, Escape or Home shows the whole trace,
// 'B' switches to the file's raw units and back when the file gives them.
#include <gtest/gtest.h>

#include "plot/export_reader.h"
#include "plot/view_keys.h"
#include "tests/plot/export_bytes.h"

namespace {

using plot::PixelPoint;
using plot::ViewKey;

// This reads a one-channel scaled export whose samples run through k % 200 - 100. On a refusal,
// the failure is recorded and an empty Trace is returned.
plot::Trace ReadTrace(const char* header) {
  const auto samples = plot_testing::Samples([](int k) { return k % 200 - 100; });
  auto reading = plot::ReadExport(plot_testing::ExportBytes(header, samples, {false, false, ";", '.'}), "w");
  EXPECT_TRUE(reading.trace) << reading.refusal;
  return reading.trace ? std::move(*reading.trace) : plot::Trace{};
}

// Left 100, top 50, 800 wide and 400 high, so a tenth of the plot is 80 pixels across and 40
// pixels down.
const plot::PixelRect kPlot{100, 50, 800, 400};

struct Pan {
  const char* name;
  ViewKey key;
  // For example, dx = 80 means the data first seen at pixel x = 400 is at 480 after the key.
  double dx, dy;  // where the data under a pixel goes, in pixels
};

void PrintTo(const Pan& p, std::ostream* out) { *out << p.name; }

class ArrowPan : public ::testing::TestWithParam<Pan> {};

// This records the data under pixel (400, 200), applies the key, and checks where that same data
// is drawn now.
TEST_P(ArrowPan, MovesTheDataByATenthOfThePlot) {
  const plot::Trace trace = ReadTrace("110+0000+00002.5E-031.0E-06");
  plot::ViewState view(trace);
  const double x = view.XAt(kPlot, 400), y = view.YAt(kPlot, 200);
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, GetParam().key));
  const PixelPoint moved = view.ToPixel(kPlot, x, y);
  EXPECT_NEAR(moved.x, 400 + GetParam().dx, 1e-6);
  EXPECT_NEAR(moved.y, 200 + GetParam().dy, 1e-6);
}

// Left shows what was left of the plot: the data moves right.
INSTANTIATE_TEST_SUITE_P(Table, ArrowPan,
                         ::testing::Values(Pan{"Left", ViewKey::kPanLeft, 80, 0}, Pan{"Right", ViewKey::kPanRight, -80, 0},
                                           Pan{"Up", ViewKey::kPanUp, 0, 40}, Pan{"Down", ViewKey::kPanDown, 0, -40}),
                         [](const auto& info) { return std::string(info.param.name); });

// The centre of kPlot is (500, 250). One zoom-in leaves 0.8 of the width, and two zoom-outs then
// make it 0.8 × 1.25 × 1.25 = 1.25 of the width. After a pan, kWholeTrace must restore the exact
// first window.
TEST(ViewKeys, PlusAndMinusZoomAboutTheCentreAndEscapeUndoesEverything) {
  const plot::Trace trace = ReadTrace("110+0000+00002.5E-031.0E-06");
  plot::ViewState view(trace);
  const plot::DataWindow whole = view.Window();
  const double centreX = view.XAt(kPlot, 500), centreY = view.YAt(kPlot, 250);
  const double width = whole.xHigh - whole.xLow;
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kZoomIn));
  EXPECT_NEAR(view.Window().xHigh - view.Window().xLow, width * 0.8, width * 1e-12);
  EXPECT_NEAR(view.XAt(kPlot, 500), centreX, width * 1e-12);
  EXPECT_NEAR(view.YAt(kPlot, 250), centreY, 1e-12);
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kZoomOut));
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kZoomOut));
  EXPECT_NEAR(view.Window().xHigh - view.Window().xLow, width * 1.25, width * 1e-12);
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kPanRight));
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kWholeTrace));
  EXPECT_EQ(view.Window().xLow, whole.xLow);
  EXPECT_EQ(view.Window().xHigh, whole.xHigh);
  EXPECT_EQ(view.Window().yLow, whole.yLow);
  EXPECT_EQ(view.Window().yHigh, whole.yHigh);
}

// These values match 0.8 raised to the number of notches: one notch forward gives 0.8, one back
// gives 1.25 = 1/0.8, and two half notches make one full notch.
TEST(ViewKeys, TheWheelZoomsInForwardAndOutBackByTheSameStep) {
  EXPECT_DOUBLE_EQ(plot::WheelZoomFactor(1), 0.8);
  EXPECT_DOUBLE_EQ(plot::WheelZoomFactor(-1), 1.25);
  EXPECT_DOUBLE_EQ(plot::WheelZoomFactor(0), 1);
  EXPECT_NEAR(plot::WheelZoomFactor(0.5) * plot::WheelZoomFactor(0.5), 0.8, 1e-15) << "a fine wheel adds up";
}

TEST(ViewKeys, RawUnitsSwitchBackAndForthOnlyWhereTheFileGivesThem) {
  const plot::Trace both = ReadTrace("110+0000+00002.5E-031.0E-06");
  plot::ViewState view(both);
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kRawUnits));
  EXPECT_EQ(view.CurrentUnits(), plot::Units::kSampleSteps);
  EXPECT_DOUBLE_EQ(view.Window().xLow, 1) << "data line 1 at the left";
  ASSERT_TRUE(plot::ApplyViewKey(view, kPlot, ViewKey::kRawUnits));
  EXPECT_EQ(view.CurrentUnits(), plot::Units::kVoltsAndSeconds);

  // A zero-volt norm: volts only, the key leaves the view alone.
  const plot::Trace voltsOnly = ReadTrace("110+0000+00000.0E 001.0E-06");
  // Under a zero volt norm the trace has volts only. kRawUnits then returns false and leaves both
  // the units and the zoomed window unchanged.
  ASSERT_FALSE(voltsOnly.HasSteps());
  plot::ViewState scaled(voltsOnly);
  scaled.ZoomAround(kPlot, {300, 200}, 0.5);
  const plot::DataWindow zoomed = scaled.Window();
  EXPECT_FALSE(plot::ApplyViewKey(scaled, kPlot, ViewKey::kRawUnits));
  EXPECT_EQ(scaled.CurrentUnits(), plot::Units::kVoltsAndSeconds);
  EXPECT_EQ(scaled.Window().xLow, zoomed.xLow);
}

}  // namespace

// Zoom by box and wheel, pan, reset, units and the pointer's readout.
#include <gtest/gtest.h>

#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/view_state.h"
#include "tests/plot/export_bytes.h"

namespace {

using plot::PixelPoint;

// Every test gets the same scaled one-channel trace: samples -2048 to 2047, drawn in an 800 by 400
// plot whose top-left corner is at (100, 50).
class View : public ::testing::Test {
 protected:
  View() {
    // Sample k is k - 2049 steps of 2.5 mV from V-zero 0; lines 1 µs apart.
    const auto samples = plot_testing::Samples([](int k) { return k - 2049; });
    auto reading = plot::ReadExport(
        plot_testing::ExportBytes("110+0000+00002.5E-031.0E-06", samples, {false, false, ";", '.'}), "w");
    EXPECT_TRUE(reading.trace) << reading.refusal;
    trace = std::move(*reading.trace);
  }
  plot::Trace trace;
  const plot::PixelRect plot{100, 50, 800, 400};
};

// The lines run from 0 to 4095 µs. The y range lies strictly outside the lowest and highest volts,
// -2048 and 2047 steps of 2.5 mV.
TEST_F(View, StartsWithTheWholeTraceAndComesBackToItOnReset) {
  plot::ViewState view(trace);
  EXPECT_EQ(view.CurrentUnits(), plot::Units::kVoltsAndSeconds);
  EXPECT_DOUBLE_EQ(view.Window().xLow, 0);
  EXPECT_DOUBLE_EQ(view.Window().xHigh, 4095e-6);
  EXPECT_LT(view.Window().yLow, -2048 * 2.5e-3);
  EXPECT_GT(view.Window().yHigh, 2047 * 2.5e-3);
  const plot::DataWindow whole = view.Window();
  view.PanBy(plot, 40, 0);
  view.ZoomAround(plot, {300, 200}, 0.5);
  view.Reset();
  EXPECT_EQ(view.Window().xLow, whole.xLow);
  EXPECT_EQ(view.Window().yHigh, whole.yHigh);
}

TEST_F(View, BoxZoomShowsTheDataUnderTheBoxAndAClickChangesNothing) {
  plot::ViewState view(trace);
  const double x1 = view.XAt(plot, 300), x2 = view.XAt(plot, 500);
  const double yTop = view.YAt(plot, 100), yBottom = view.YAt(plot, 250);
  // The corners are given bottom-right first, so the box must be taken in either order.
  EXPECT_TRUE(view.ZoomToBox(plot, {500, 250}, {300, 100}));
  EXPECT_DOUBLE_EQ(view.Window().xLow, x1);
  EXPECT_DOUBLE_EQ(view.Window().xHigh, x2);
  EXPECT_DOUBLE_EQ(view.Window().yHigh, yTop);
  EXPECT_DOUBLE_EQ(view.Window().yLow, yBottom);
  const plot::DataWindow zoomed = view.Window();
  // A box one pixel wide counts as a click: it returns false and leaves the window unchanged.
  EXPECT_FALSE(view.ZoomToBox(plot, {300, 100}, {301, 300}));
  EXPECT_EQ(view.Window().xLow, zoomed.xLow);
  // Only the samples in view are laid out, still in order.
  const plot::PlotLayout layout = plot::LayOut(view, 1000, 500, '.');
  ASSERT_EQ(layout.channels.size(), 1u);
  // The box spans 200 of 800 pixels over 4095 µs, about 1024 µs, so about 1024 one-µs lines are
  // laid out.
  EXPECT_NEAR(static_cast<double>(layout.channels[0].points.size()), (x2 - x1) / 1e-6, 1.5);
}

TEST_F(View, WheelZoomKeepsTheDataUnderThePointerAndPanFollowsTheDrag) {
  plot::ViewState view(trace);
  const PixelPoint pointer{340, 170};
  const double x = view.XAt(plot, pointer.x), y = view.YAt(plot, pointer.y);
  const double width = view.Window().xHigh - view.Window().xLow;
  // A factor of 0.5 halves the window's width and keeps the data under the pointer in place.
  view.ZoomAround(plot, pointer, 0.5);
  EXPECT_NEAR(view.XAt(plot, pointer.x), x, width * 1e-12);
  EXPECT_NEAR(view.YAt(plot, pointer.y), y, 1e-12);
  EXPECT_NEAR(view.Window().xHigh - view.Window().xLow, width / 2, width * 1e-12);
  const double before = view.XAt(plot, 500);
  // Dragging 100 pixels right moves the data drawn at x = 500 to x = 600.
  view.PanBy(plot, 100, 0);
  EXPECT_NEAR(view.XAt(plot, 600), before, width * 1e-12) << "the data moves with the pointer";
}

TEST_F(View, ReadoutGivesTimeAndValueUnderThePointerInFrenchWithTheMark) {
  plot::ViewState view(trace);
  // Line 1001: 1 ms, sample -1048 x 2.5 mV.
  const double px = view.ToPixel(plot, 1000e-6, 0).x;
  EXPECT_EQ(view.Readout(plot, {px, 200}, ','), "Temps 1 ms   Voie 1 : -2,62 V");
  // x = 50 is left of the plot's left edge at 100, so there is no readout.
  EXPECT_EQ(view.Readout(plot, {50, 200}, ','), "") << "outside the plot";
  ASSERT_TRUE(view.SetUnits(plot::Units::kSampleSteps));
  const double raw = view.ToPixel(plot, 1001, 0).x;
  EXPECT_EQ(view.Readout(plot, {raw, 200}, ','), "Ligne 1001   Voie 1 : -1048 pas");
}

}  // namespace

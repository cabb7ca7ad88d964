/*
 * Maps keys to view commands and carries them out on a plot::ViewState, telling the window whether
 * the view changed and needs drawing again. A pan moves by a tenth of the plot's size in pixels, a
 * key zoom scales by 0.8 around the plot's centre, and the wheel uses the same factor for each
 * notch.
 */
#include "viewer/window_keys.h"

#include <cmath>

namespace viewer {

namespace {

// Wheel units in one notch.
constexpr double kWheelNotch = 120;

}  // namespace

ViewCommand CommandOfKey(ViewKey key, bool drawingBox) {
  switch (key) {
    // While a box is drawn Escape only drops the box, and the view stays.
    case ViewKey::kEscape: return drawingBox ? ViewCommand::kDropBox : ViewCommand::kWholeTrace;
    case ViewKey::kHome: return ViewCommand::kWholeTrace;
    case ViewKey::kLeft: return ViewCommand::kPanLeft;
    case ViewKey::kRight: return ViewCommand::kPanRight;
    case ViewKey::kUp: return ViewCommand::kPanUp;
    case ViewKey::kDown: return ViewCommand::kPanDown;
    case ViewKey::kPlus: return ViewCommand::kZoomIn;
    case ViewKey::kMinus: return ViewCommand::kZoomOut;
    case ViewKey::kLetterB: return ViewCommand::kToggleRawUnits;
    case ViewKey::kOther: break;
  }
  return ViewCommand::kNone;
}

bool CarryOut(ViewCommand command, plot::ViewState& view, const plot::PixelRect& plot) {
  const plot::DataWindow before = view.Window();
  // The steps are in pixels: an 800-pixel-wide plot pans by 80.
  const double stepX = plot.width * kKeyPanFraction;
  const double stepY = plot.height * kKeyPanFraction;
  const plot::PixelPoint centre{plot.left + plot.width / 2, plot.top + plot.height / 2};
  switch (command) {
    case ViewCommand::kNone:
    // Dropping the box is the window's own work; the view is untouched.
    case ViewCommand::kDropBox: return false;
    case ViewCommand::kWholeTrace: view.Reset(); break;
    // The data follows a drag: showing what lies left is dragging right.
    case ViewCommand::kPanLeft: view.PanBy(plot, stepX, 0); break;
    // A negative shift brings the later samples into view.
    case ViewCommand::kPanRight: view.PanBy(plot, -stepX, 0); break;
    case ViewCommand::kPanUp: view.PanBy(plot, 0, stepY); break;
    case ViewCommand::kPanDown: view.PanBy(plot, 0, -stepY); break;
    case ViewCommand::kZoomIn: view.ZoomAround(plot, centre, kKeyZoomFactor); break;
    // Zooming out uses the reciprocal, 1.25, so one zoom in and one zoom out give back the first
    // scale.
    case ViewCommand::kZoomOut: view.ZoomAround(plot, centre, 1 / kKeyZoomFactor); break;
    // The toggle returns SetUnits' own answer, because a change of units need not move the
    // window's bounds.
    case ViewCommand::kToggleRawUnits:
      return view.SetUnits(view.CurrentUnits() == plot::Units::kSampleSteps ? plot::Units::kVoltsAndSeconds
                                                                            : plot::Units::kSampleSteps);
  }
  // A command that leaves all four bounds as they were gives false, and the window need not
  // redraw.
  const plot::DataWindow& after = view.Window();
  return after.xLow != before.xLow || after.xHigh != before.xHigh || after.yLow != before.yLow ||
         after.yHigh != before.yHigh;
}

// The division is done on doubles, so part notches count: delta 120 gives 0.8, delta -240 gives
// 0.8^-2 = 1.5625, and delta 60 gives about 0.894.
double WheelZoomFactor(int delta) { return std::pow(kKeyZoomFactor, delta / kWheelNotch); }

}  // namespace viewer

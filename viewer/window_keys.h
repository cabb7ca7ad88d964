// What the viewer's keys and wheel do, the same in every window: each
// window turns its toolkit's events into a ViewKey or a wheel turn and
// carries out the command given here.
#pragma once

#include "plot/view_state.h"

namespace viewer {

enum class ViewKey { kHome, kEscape, kLeft, kRight, kUp, kDown, kPlus, kMinus, kLetterB, kOther };

enum class ViewCommand {
  kNone,
  kDropBox,     // a zoom box being drawn is given up
  kWholeTrace,  // back to the whole trace
  kPanLeft,     // the earlier samples come into view
  kPanRight,
  kPanUp,  // higher values come into view
  kPanDown,
  kZoomIn,  // around the plot's centre
  kZoomOut,
  kToggleRawUnits,  // sample steps by data line, or back to volts and seconds
};

// Escape gives up a box while one is drawn; otherwise it is Home's twin.
ViewCommand CommandOfKey(ViewKey key, bool drawingBox);

// Carries `command` out on `view` drawn in `plot`; false when the view
// stays as it was (kNone, kDropBox, units the file does not give).
bool CarryOut(ViewCommand command, plot::ViewState& view, const plot::PixelRect& plot);

// A key moves the view by this part of the plot, and zooms by this factor.
inline constexpr double kKeyPanFraction = 0.1;
inline constexpr double kKeyZoomFactor = 0.8;

// The zoom factor for a wheel turn of `delta` (120 a notch, as both
// toolkits count it, forward positive): forward zooms in, 0.8 a notch.
double WheelZoomFactor(int delta);

}  // namespace viewer

// What the operator's keys and wheel do to a view, the same in every
// window: each front end turns its toolkit's key into a ViewKey and lets
// this rule change the view.
#pragma once

#include "plot/view_state.h"

namespace plot {

enum class ViewKey {
  kWholeTrace,  // Escape and Home
  kPanLeft,     // the arrows: the earlier, later, higher, lower data comes into view
  kPanRight,
  kPanUp,
  kPanDown,
  kZoomIn,    // '+'
  kZoomOut,   // '-'
  kRawUnits,  // 'B': data lines and sample steps, or back to volts and seconds
};

// An arrow moves the view by this part of the plot's width or height.
inline constexpr double kArrowPanFraction = 0.1;
// One notch of the wheel forward (or '+') shows this part of the window's
// width and height around the pointer (the plot's centre); back, its inverse.
inline constexpr double kZoomPerNotch = 0.8;

// False, and the view as it was, when the key changes nothing: raw units
// that the file does not give, say.
bool ApplyViewKey(ViewState& view, const PixelRect& plot, ViewKey key);

// The ZoomAround factor for a turn of `notches` (forward positive; may be a
// fraction where the wheel is finer).
double WheelZoomFactor(double notches);

}  // namespace plot

#include "plot/view_keys.h"

#include <cmath>

namespace plot {

bool ApplyViewKey(ViewState& view, const PixelRect& plot, ViewKey key) {
  const double dx = plot.width * kArrowPanFraction;
  const double dy = plot.height * kArrowPanFraction;
  const PixelPoint centre{plot.left + plot.width / 2, plot.top + plot.height / 2};
  switch (key) {
    case ViewKey::kWholeTrace:
      view.Reset();
      return true;
    // The data moves the other way from where the operator looks.
    case ViewKey::kPanLeft:
      view.PanBy(plot, dx, 0);
      return true;
    case ViewKey::kPanRight:
      view.PanBy(plot, -dx, 0);
      return true;
    case ViewKey::kPanUp:
      view.PanBy(plot, 0, dy);
      return true;
    case ViewKey::kPanDown:
      view.PanBy(plot, 0, -dy);
      return true;
    case ViewKey::kZoomIn:
      view.ZoomAround(plot, centre, WheelZoomFactor(1));
      return true;
    case ViewKey::kZoomOut:
      view.ZoomAround(plot, centre, WheelZoomFactor(-1));
      return true;
    case ViewKey::kRawUnits:
      return view.SetUnits(view.CurrentUnits() == Units::kSampleSteps ? Units::kVoltsAndSeconds
                                                                       : Units::kSampleSteps);
  }
  return false;
}

double WheelZoomFactor(double notches) { return std::pow(kZoomPerNotch, notches); }

}  // namespace plot

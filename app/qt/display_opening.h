// Qt's start-up on a display it cannot open: Qt prints its plugin messages
// and aborts. An operator with a stale DISPLAY over ssh, or a WAYLAND_DISPLAY
// naming no compositor, deserves one line that says which variable failed
// and what to use instead, and an exit code of 1.
#pragma once

#include <string>

namespace app::qt {

// Held for as long as the QApplication is being constructed. Qt's messages
// meanwhile are kept back; if the platform cannot start, the process prints
// NoDisplayLine() and ends with exit code 1. Release() lets the kept
// messages through to the previous handler once the display is open.
class DisplayOpening {
 public:
  DisplayOpening();
  ~DisplayOpening();
  DisplayOpening(const DisplayOpening&) = delete;
  DisplayOpening& operator=(const DisplayOpening&) = delete;
  void Release();
};

// The one line: which display variable could not be opened, and
// nicolet2081-cli for transfers without a window.
std::string NoDisplayLine();

}  // namespace app::qt

// Qt's start-up on a display it cannot open: Qt prints its plugin messages
// and aborts. An operator with a stale DISPLAY over ssh, or a WAYLAND_DISPLAY
// naming no compositor, deserves one line that says which variable failed
// and what to use instead, and an exit code of 1.
#pragma once

#include <string>

namespace app::qt {

// Held for as long as the QApplication is being constructed. Qt's messages
// meanwhile are kept back; if the platform cannot start, the process prints
// NoDisplayLine() for its program and ends with exit code 1. Release()
// lets the kept messages through to the previous handler once the display
// is open.
class DisplayOpening {
 public:
  struct Program {
    const char* name;         // "nicolet2081"
    const char* alternative;  // what does the work without a window
  };
  // The transfer window's: nicolet2081-cli does a transfer without it.
  static constexpr Program kTransferWindow{"nicolet2081", "use nicolet2081-cli for a transfer without a window"};

  explicit DisplayOpening(Program program = kTransferWindow);
  ~DisplayOpening();
  DisplayOpening(const DisplayOpening&) = delete;
  DisplayOpening& operator=(const DisplayOpening&) = delete;
  void Release();
};

// The one line: which display variable could not be opened, and what the
// program's user can do without a window.
std::string NoDisplayLine(DisplayOpening::Program program = DisplayOpening::kTransferWindow);

}  // namespace app::qt

// What the window shows while a transfer runs. The transfer keeps the
// message loop waiting until it ends, so every change is painted before the
// call returns instead of being left to the loop.
#pragma once

#include <windows.h>

#include "transfer/transfer_feedback.h"

namespace app::win32 {

class WindowFeedback final : public transfer::TransferFeedback {
 public:
  WindowFeedback(HWND window, HWND bar);

  void RepaintNow() override;
  void ShowProgress(bool shown) override;
  void SetProgressPosition(int position) override;
  void SetBusyCursor(bool busy) override;

 private:
  HWND window_;
  HWND bar_;
  int barClientWidth_ = 0;
  int barPosition_ = 0;  // the position the bar was last given
};

// How many pixels the system's bar fills at `position`, for a bar whose
// client area is `clientWidth` wide: a one-pixel frame, the rest filled in
// proportion, rounded. Two positions with the same fill look alike.
int BarFill(int position, int clientWidth);

// True while a transfer wants the wait cursor: every window of the program
// answers WM_SETCURSOR with it.
bool BusyCursorShown();

// The cursor the program's windows show now.
HCURSOR ProgramCursor();

}  // namespace app::win32

// What the window shows while a transfer runs. The transfer keeps the
// message loop waiting until it ends, so every change is painted before the
// call returns instead of being left to the loop.
#pragma once

#include <windows.h>

#include "transfer/transfer_feedback.h"

namespace app::win32 {

class WindowFeedback final : public transfer::TransferFeedback {
 public:
  WindowFeedback(HWND window, HWND bar) : window_(window), bar_(bar) {}

  void RepaintNow() override;
  void ShowProgress(bool shown) override;
  void SetProgressPosition(int position) override;
  void SetBusyCursor(bool busy) override;

 private:
  HWND window_;
  HWND bar_;
};

// True while a transfer wants the wait cursor: every window of the program
// answers WM_SETCURSOR with it.
bool BusyCursorShown();

// The cursor the program's windows show now.
HCURSOR ProgramCursor();

}  // namespace app::win32

// What the window shows while a transfer runs. The transfer keeps the
// message loop waiting until it ends, so every change is painted before the
// call returns; the system's own messages (paints, what other programs and
// the system send or post to the window) are let through now and then,
// while the keyboard and the mouse wait in the queue for the end of the
// transfer.
#pragma once

#include <windows.h>

#include "app/message_pace.h"
#include "app/progress_pixels.h"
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
  ProgressPixelGate pixels_;
  MessagePace pace_;
};

// Hands the waiting messages that are neither keyboard nor mouse input to
// their windows, and answers those that other threads have sent.
void LetSystemMessagesThrough();

// True while a transfer wants the wait cursor: every window of the program
// answers WM_SETCURSOR with it.
bool BusyCursorShown();

// The cursor the program's windows show now.
HCURSOR ProgramCursor();

}  // namespace app::win32

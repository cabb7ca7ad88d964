#include "app/win32/window_feedback.h"

#include <commctrl.h>

#include "app/window_layout.h"

namespace app::win32 {

namespace {

bool busyCursor = false;

}  // namespace

int BarFill(int position, int clientWidth) {
  return MulDiv(position - kProgressMinimum, clientWidth - 2, kProgressMaximum - kProgressMinimum);
}

bool BusyCursorShown() { return busyCursor; }

HCURSOR ProgramCursor() { return LoadCursorW(nullptr, busyCursor ? IDC_WAIT : IDC_ARROW); }

WindowFeedback::WindowFeedback(HWND window, HWND bar) : window_(window), bar_(bar) {
  RECT client;
  GetClientRect(bar_, &client);
  barClientWidth_ = client.right - client.left;
  barPosition_ = static_cast<int>(SendMessageW(bar_, PBM_GETPOS, 0, 0));
}

void WindowFeedback::RepaintNow() {
  // Whatever the closed save dialog uncovered is drawn anew, the controls
  // included.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WindowFeedback::ShowProgress(bool shown) {
  ShowWindow(bar_, shown ? SW_SHOWNA : SW_HIDE);
  // Hiding leaves the bar's place to the window underneath.
  RedrawWindow(shown ? bar_ : window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void WindowFeedback::SetProgressPosition(int position) {
  // Some bars paint themselves in full at every new position (Wine's does,
  // at the cost of a frame each: three times the whole transfer), so the
  // bar is given only the positions that change its picture, and each one
  // is painted at once.
  if (BarFill(position, barClientWidth_) == BarFill(barPosition_, barClientWidth_) && position != kProgressMaximum)
    return;
  barPosition_ = position;
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(bar_);
}

void WindowFeedback::SetBusyCursor(bool busy) {
  // The cursor changes now; WM_SETCURSOR keeps it so once the mouse moves.
  busyCursor = busy;
  SetCursor(ProgramCursor());
}

}  // namespace app::win32

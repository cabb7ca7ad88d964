#include "app/win32/window_feedback.h"

#include <commctrl.h>

namespace app::win32 {

namespace {

bool busyCursor = false;

}  // namespace

bool BusyCursorShown() { return busyCursor; }

HCURSOR ProgramCursor() { return LoadCursorW(nullptr, busyCursor ? IDC_WAIT : IDC_ARROW); }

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
  // The bar invalidates only the part that changes, if any; painting that
  // part at once costs nothing when nothing changed.
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  UpdateWindow(bar_);
}

void WindowFeedback::SetBusyCursor(bool busy) {
  // The cursor changes now; WM_SETCURSOR keeps it so once the mouse moves.
  busyCursor = busy;
  SetCursor(ProgramCursor());
}

}  // namespace app::win32

#include "app/win32/window_feedback.h"

#include <commctrl.h>

#include <array>
#include <utility>

#include "app/window_layout.h"

namespace app::win32 {

namespace {

bool busyCursor = false;

// The system's bar fills its client area less a one-pixel frame, each
// position in proportion, rounded.
ProgressScale ScaleOf(HWND bar) {
  RECT client;
  GetClientRect(bar, &client);
  return {kProgressMinimum, kProgressMaximum, client.right - client.left - 2, FillRounding::kNearest};
}

}  // namespace

void LetSystemMessagesThrough() {
  // Keyboard and mouse messages wait in the queue, those that a program
  // posts as well as those from the devices. No pass hands over more than a
  // few dozen messages of a range, so that the transfer goes on.
  constexpr UINT kNoInput = PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
  constexpr std::array<std::pair<UINT, UINT>, 3> kRanges = {
      {{0, WM_KEYFIRST - 1}, {WM_KEYLAST + 1, WM_MOUSEFIRST - 1}, {WM_MOUSELAST + 1, ~UINT(0)}}};
  constexpr int kMostPerRange = 32;
  for (const auto& [first, last] : kRanges) {
    MSG message;
    for (int k = 0; k < kMostPerRange && PeekMessageW(&message, nullptr, first, last, kNoInput); ++k) {
      if (message.message == WM_QUIT) {
        // For the message loop, once the transfer has returned to it.
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      DispatchMessageW(&message);
    }
  }
}

bool BusyCursorShown() { return busyCursor; }

HCURSOR ProgramCursor() { return LoadCursorW(nullptr, busyCursor ? IDC_WAIT : IDC_ARROW); }

void WindowFeedback::RepaintNow() {
  // Whatever the closed save dialog uncovered is drawn anew, the controls
  // included.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WindowFeedback::ShowProgress(bool shown) {
  // A transfer starts from an empty bar, not from where the last one left it.
  if (shown) {
    SendMessageW(bar_, PBM_SETPOS, kProgressMinimum, 0);
    pixels_.Start(ScaleOf(bar_), kProgressMinimum);
  }
  ShowWindow(bar_, shown ? SW_SHOWNA : SW_HIDE);
  // Hiding leaves the bar's place to the window underneath.
  RedrawWindow(shown ? bar_ : window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void WindowFeedback::SetProgressPosition(int position) {
  // Some bars paint themselves whole at every new position (Wine's does),
  // so the bar is given only the positions that change its picture, each
  // painted at once.
  if (pixels_.Admit(position)) {
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    UpdateWindow(bar_);
  }
  if (pace_.Due(MessagePace::Clock::now())) LetSystemMessagesThrough();
}

void WindowFeedback::SetBusyCursor(bool busy) {
  // The cursor changes now; WM_SETCURSOR keeps it so once the mouse moves.
  busyCursor = busy;
  SetCursor(ProgramCursor());
}

}  // namespace app::win32

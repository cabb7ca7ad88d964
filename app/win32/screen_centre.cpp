#include "app/win32/screen_centre.h"

#include "app/window_layout.h"

namespace app::win32 {

void CentreOnScreen(HWND window) {
  RECT outer;
  if (!GetWindowRect(window, &outer)) return;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(window, nullptr, CentredOrigin(GetSystemMetrics(SM_CXSCREEN), width),
               CentredOrigin(GetSystemMetrics(SM_CYSCREEN), height), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace app::win32

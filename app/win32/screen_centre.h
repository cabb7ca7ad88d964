#pragma once

#include <windows.h>

namespace app::win32 {

// Puts the window, frame included, in the middle of the primary screen: the
// whole screen, not its work area, as the program always placed itself.
void CentreOnScreen(HWND window);

}  // namespace app::win32

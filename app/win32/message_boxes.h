// The program's modal message boxes: the system's MessageBox with one "OK"
// that Enter and Escape both press, centred on the screen.
#pragma once

#include <windows.h>

#include <string_view>

namespace app::win32 {

enum class BoxKind { kInformation, kError };

// `caption` and `text` are UTF-8; a CR in `text` starts a new line. With an
// owner, the owner is disabled while the box is shown; without one, every
// window of the program is. Returns once the box is dismissed.
void ShowMessageBox(HWND owner, BoxKind kind, std::string_view caption, std::string_view text);

}  // namespace app::win32

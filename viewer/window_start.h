// Where the viewer's window comes in. The command itself never loads a
// window toolkit, so that --svg starts fast and runs without a display.
//   Linux: the window is the program nicolet2081-view-qt installed beside
//   this one; it is started in this process's place with the same FILE.
//   Windows: the window is linked into nicolet2081-view.exe itself, from
//   app/win32/viewer/, which defines RunViewerWindow.
#pragma once

#include <string>

namespace viewer {

// Opens the window on `file` (empty: no file yet) and gives the program's
// exit status; returns only when the window closes, or could not open.
int StartViewerWindow(const std::string& file);

}  // namespace viewer

// nicolet2081-view.exe's window: the File and View menus, the plot, a
// status bar with the readout under the pointer and the state of the file,
// and the file followed as new transfers replace it. Every rule it follows
// is the core's: the window wires the menus, the pointer and the keys to
// them and draws the result.
#pragma once

#include <string>

namespace app::win32 {

// Shows `file` (ANSI code page; empty: none yet) until the window closes;
// the exit status.
int RunViewerWindow(const std::string& file);

}  // namespace app::win32

// The viewer's native Windows window, linked into nicolet2081-view.exe.
#pragma once

#include <string>

namespace viewer {

// Shows `file` (empty: none yet) until the window closes; the exit status.
int RunViewerWindow(const std::string& file);

}  // namespace viewer

// The viewer's native Windows window, linked into nicolet2081-view.exe: an
// export drawn as the core lays it out, zoomed and panned with the mouse
// and the keys, following its file when a transfer replaces it.
#pragma once

#include <string>

namespace viewer {

// Shows `file` (ANSI code page; empty: none yet) until the window closes;
// the exit status.
int RunViewerWindow(const std::string& file);

}  // namespace viewer

// nicolet2081-view's command, run for whichever program calls it: --svg,
// --help, --version and bad usage here; the window is the caller's, opened
// through `openWindow` (on Linux another program started in this one's
// place, on Windows the window linked into the program).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace viewer {

// Opens the window on `file` (empty: no file yet) and gives the program's
// exit status once it closes, or could not open.
using WindowOpener = std::function<int(const std::string& file)>;

// The whole command for `args` (the arguments after the program's name):
// writes to standard output and standard error, gives the exit status.
int RunViewerProgram(const std::vector<std::string>& args, const WindowOpener& openWindow);

// The exit statuses the command gives itself.
inline constexpr int kViewerSuccess = 0;
inline constexpr int kViewerFailed = 1;
inline constexpr int kViewerBadUsage = 2;

}  // namespace viewer

#include "viewer/window_start.h"
#include "viewer/win32/viewer_window.h"

namespace viewer {

int StartViewerWindow(const std::string& file) { return RunViewerWindow(file); }

}  // namespace viewer

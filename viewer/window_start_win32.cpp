/*
 * On Windows the window runs inside this process, and its status is returned.
 */
#include "viewer/window_start.h"

#include "app/win32/viewer/viewer_window.h"

namespace viewer {

int StartViewerWindow(const std::string& file) { return RunViewerWindow(file); }

}  // namespace viewer

// The viewer's window on Linux is the program nicolet2081-view-qt,
// installed beside nicolet2081-view: the command starts it in its own
// place, so that only a window ever loads Qt.
#pragma once

#include <string>

namespace app::qt {

// Replaces this process with the window program beside it, given `file`
// (empty: none); returns only when that fails, with the exit status after
// saying why on standard error.
int StartWindowProgram(const std::string& file);

}  // namespace app::qt

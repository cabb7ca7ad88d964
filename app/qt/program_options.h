// What the window program answers on its command line before any window
// exists: --help and --version, as nicolet2081-cli does. Everything else is
// left to Qt (its own options such as -platform) and otherwise ignored.
#pragma once

#include <optional>

namespace app::qt {

// The exit code when an argument asked for an answer and it was printed
// (0), or could not be written to standard output (1, with a message on
// standard error); nothing when the window should open.
std::optional<int> AnswerInformationOptions(int argc, char** argv);

}  // namespace app::qt

// The viewer's command line: --svg OUT FILE draws without a window.
#pragma once

#include <string>
#include <vector>

namespace viewer {

extern const char kUsageText[];
extern const char kHelpText[];

struct ViewerCommand {
  enum class Action { kWindow, kSvg, kHelp, kVersion, kUsageError };
  Action action = Action::kWindow;
  std::string svgPath;  // kSvg
  std::string file;     // the export; may be empty for kWindow
  std::string error;    // kUsageError
};

ViewerCommand ParseViewerCommand(const std::vector<std::string>& args);

}  // namespace viewer

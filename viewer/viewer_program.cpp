/*
 * Runs the parsed command and gives its exit status, leaving the window to the caller's opener so
 * that this code loads no window toolkit. Help and version go to standard output; usage errors and
 * drawing failures go to standard error.
 */
#include "viewer/viewer_program.h"

#include <cstdio>

#include "numbers/decimal_mark.h"
#include "viewer/svg_export.h"
#include "viewer/viewer_command.h"

namespace viewer {

namespace {

// A failed write or flush of standard output gives kViewerFailed.
int Print(const std::string& text) {
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? kViewerSuccess : kViewerFailed;
}

}  // namespace

int RunViewerProgram(const std::vector<std::string>& args, const WindowOpener& openWindow) {
  const ViewerCommand command = ParseViewerCommand(args);
  switch (command.action) {
    case ViewerCommand::Action::kHelp:
      return Print(kHelpText);
    case ViewerCommand::Action::kVersion:
      return Print(std::string("nicolet2081-view ") + NICOLET_VERSION + "\n");
    case ViewerCommand::Action::kUsageError:
      std::fprintf(stderr, "nicolet2081-view: %s\n%s", command.error.c_str(), kUsageText);
      return kViewerBadUsage;
    case ViewerCommand::Action::kWindow:
      // The opener's own status is the program's, unchanged.
      return openWindow(command.file);
    case ViewerCommand::Action::kSvg:
      break;
  }
  // Only kSvg reaches this point.
  const std::string failure = WriteSvgOfExport(command.file, command.svgPath, numbers::ReadSystemDecimalMark());
  if (failure.empty()) return kViewerSuccess;
  std::fprintf(stderr, "%s\n", failure.c_str());
  return kViewerFailed;
}

}  // namespace viewer

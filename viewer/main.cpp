// nicolet2081-view: shows an export of the program like an oscilloscope;
// with --svg, draws it into a file without any window.
#include <cstdio>
#include <string>
#include <vector>

#include "numbers/decimal_mark.h"
#include "viewer/svg_export.h"
#include "viewer/viewer_command.h"
#include "viewer/window_start.h"

namespace {

// Exit statuses of the program: 0 when the help, the version or the drawing was written, 1 when
// FILE is refused or OUT.svg or standard output could not be written, 2 when the command line is
// refused.
constexpr int kSuccess = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// Both the write and the flush must succeed, so text lost to a closed or full standard output
// gives status 1 rather than 0.
int Print(const std::string& text) {
  return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? kSuccess : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0], the program's own name, is left out, so the parser sees only the operator's
  // arguments.
  const viewer::ViewerCommand command =
      viewer::ParseViewerCommand(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case viewer::ViewerCommand::Action::kHelp:
      return Print(viewer::kHelpText);
    case viewer::ViewerCommand::Action::kVersion:
      return Print(std::string("nicolet2081-view ") + NICOLET_VERSION + "\n");
    case viewer::ViewerCommand::Action::kUsageError:
      // The error sentence carries the program's name first, then the short usage text, all on
      // standard error.
      std::fprintf(stderr, "nicolet2081-view: %s\n%s", command.error.c_str(), viewer::kUsageText);
      return kBadUsage;
    case viewer::ViewerCommand::Action::kWindow:
      return viewer::StartViewerWindow(command.file);
    case viewer::ViewerCommand::Action::kSvg:
      break;
  }
  // Only kSvg reaches this point; the labels take the decimal mark from the system's regional
  // settings.
  const std::string failure =
      viewer::WriteSvgOfExport(command.file, command.svgPath, numbers::ReadSystemDecimalMark());
  if (failure.empty()) return kSuccess;
  std::fprintf(stderr, "%s\n", failure.c_str());
  return kFailed;
}

/*
 * Reads the viewer's arguments left to right into one ViewerCommand. Help and version stop at
 * once, and an unknown option fails at once. The checks on --svg and on the count of files run
 * only after every argument was seen, so their order decides which error is given.
 */
#include "viewer/viewer_command.h"

namespace viewer {

const char kUsageText[] =
    "Usage: nicolet2081-view [--svg OUT.svg] FILE\n"
    "Try 'nicolet2081-view --help' for more information.\n";

const char kHelpText[] =
    "Usage: nicolet2081-view [OPTION]... FILE\n"
    "Show the Nicolet 2081 export FILE, raw or scaled, one or two channels,\n"
    "as an oscilloscope does: in volts and seconds through its header.\n"
    "\n"
    "      --svg OUT.svg  draw FILE into the SVG file OUT.svg and exit, without\n"
    "                     a window; also --svg=OUT.svg\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Without --svg the viewer's window opens. Labels use the decimal mark of\n"
    "the system's regional settings. An existing OUT.svg is replaced only by a\n"
    "complete drawing, never by a refused file.\n"
    "\n"
    "Exit status: 0 the drawing was written; 1 FILE is not an export or OUT.svg\n"
    "could not be written; 2 bad usage.\n";

namespace {

// The command carries only the error sentence; its paths stay empty.
ViewerCommand UsageError(std::string error) {
  ViewerCommand command;
  command.action = ViewerCommand::Action::kUsageError;
  command.error = std::move(error);
  return command;
}

}  // namespace

ViewerCommand ParseViewerCommand(const std::vector<std::string>& args) {
  ViewerCommand command;
  bool svg = false;
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // A lone "-", any word not starting with '-' and everything after "--" count as FILE; e.g. "-"
    // has size 1 and is taken as a file name.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      command.action = ViewerCommand::Action::kHelp;
      return command;
    } else if (arg == "--version") {
      command.action = ViewerCommand::Action::kVersion;
      return command;
    } else if (arg == "--svg") {
      // --svg as the last argument has no value to take.
      if (k + 1 == args.size()) return UsageError("option '--svg' requires an argument");
      svg = true;
      // The next argument is taken whatever it is, so "--svg --help" names OUT "--help". A later
      // --svg replaces the path.
      command.svgPath = args[++k];
    } else if (arg.starts_with("--svg=")) {
      svg = true;
      // "--svg=" leaves an empty path, which the check after the loop refuses.
      command.svgPath = arg.substr(6);
    } else {
      return UsageError("unrecognized option '" + arg + "'");
    }
  }
  // The empty OUT name is reported before the file count: "--svg= a b" gives "needs a file name".
  if (svg && command.svgPath.empty()) return UsageError("option '--svg' needs a file name");
  if (files.size() > 1) return UsageError("one FILE only");
  if (svg && files.empty()) return UsageError("missing FILE to draw");
  // Without --svg no FILE is allowed: the window opens with none.
  if (!files.empty()) command.file = files.front();
  command.action = svg ? ViewerCommand::Action::kSvg : ViewerCommand::Action::kWindow;
  return command;
}

}  // namespace viewer

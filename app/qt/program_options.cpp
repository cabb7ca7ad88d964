#include "app/qt/program_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace app::qt {

namespace {

const char kHelpText[] =
    "Usage: nicolet2081 [--help] [--version]\n"
    "Open the operator's window of the Nicolet 2081 transfer: choose the field\n"
    "separator, raw or scaled data and one or two channels, then click\n"
    "Transfert and pick the output file. The waveform is fetched over the GPIB\n"
    "bus (board 0, addresses 14 and 15) through the driver library\n"
    "libgpib-32.so, found through LD_LIBRARY_PATH and the system's library paths.\n"
    "\n"
    "      --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "Without a display, use nicolet2081-cli for transfers.\n";

// A full disk or a closed pipe must not pass for a printed answer.
int Print(const char* text) {
  errno = 0;
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  const int code = errno;
  std::fprintf(stderr, "nicolet2081: cannot write to standard output: %s\n",
               code != 0 ? std::strerror(code) : "write error");
  return 1;
}

}  // namespace

std::optional<int> AnswerInformationOptions(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return Print(kHelpText);
    if (argument == "--version") return Print("nicolet2081 " NICOLET_VERSION "\n");
  }
  return std::nullopt;
}

}  // namespace app::qt

#include "cli/command_line.h"

// The platform's paragraph of the help, NICOLET_PLATFORM_HELP.
#include NICOLET_PLATFORM_HELP_HEADER

namespace cli {

const char kUsageText[] =
    "Usage: nicolet2081-cli [-r|--raw] [-2|--two-channels] [-s TEXT|--separator TEXT] OUTPUT\n"
    "Try 'nicolet2081-cli --help' for more information.\n";

const char kHelpText[] =
    "Usage: nicolet2081-cli [OPTION]... OUTPUT\n"
    "Fetch the waveform stored in a Nicolet 2081 recorder over the GPIB bus\n"
    "(board 0, addresses 14 and 15) and write it to the text file OUTPUT:\n"
    "seven header lines, then one data line per sample (or per pair of samples).\n"
    "\n"
    "  -r, --raw               write the sample texts as the instrument sent them\n"
    "                          (default: time and voltage values scaled by the header)\n"
    "  -2, --two-channels      the record holds two interleaved channels:\n"
    "                          2048 data lines of two samples (default: 4096 of one)\n"
    "  -s, --separator TEXT    put TEXT between the fields of a line: any text,\n"
    "                          empty included (default: one blank)\n"
    "      --help              show this help and exit\n"
    "      --version           show the version and exit\n"
    "\n"
    NICOLET_PLATFORM_HELP
    "\n"
    "Exit status: 0 the file was written; 1 the transfer failed (driver, bus,\n"
    "file or number); 2 bad usage.\n";

namespace {

CommandLine UsageError(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::kUsageError;
  result.error = std::move(error);
  return result;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  result.action = CommandLine::Action::kTransfer;
  std::vector<std::string> operands;
  bool optionsEnded = false;

  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-r" || argument == "--raw") {
      result.options.RawData = true;
    } else if (argument == "-2" || argument == "--two-channels") {
      result.options.TwoChannels = true;
    } else if (argument == "-s" || argument == "--separator") {
      if (k + 1 == arguments.size()) return UsageError("option '" + argument + "' requires an argument");
      result.options.FieldSeparator = arguments[++k];
    } else if (argument.rfind("--separator=", 0) == 0) {
      result.options.FieldSeparator = argument.substr(std::string("--separator=").size());
    } else if (argument.rfind("-s", 0) == 0 && argument.rfind("--", 0) != 0) {
      result.options.FieldSeparator = argument.substr(2);
    } else if (argument == "--help") {
      result.action = CommandLine::Action::kHelp;
      return result;
    } else if (argument == "--version") {
      result.action = CommandLine::Action::kVersion;
      return result;
    } else {
      return UsageError("unknown option '" + argument + "'");
    }
  }

  if (operands.empty()) return UsageError("missing OUTPUT file");
  if (operands.size() > 1) return UsageError("only one OUTPUT file may be given");
  result.options.OutputPath = operands.front();
  return result;
}

}  // namespace cli

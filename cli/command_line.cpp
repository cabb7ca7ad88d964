#include "cli/command_line.h"

#include <getopt.h>

#include <string_view>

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
    "                          empty included (default: one blank); also -sTEXT\n"
    "                          and --separator=TEXT\n"
    "  -h, --help              show this help and exit\n"
    "      --version           show the version and exit\n"
    "\n"
    NICOLET_PLATFORM_HELP
    "\n"
    "Short options combine: -r2 is -r -2, -2rs ';' ends with the separator.\n"
    "\n"
    "Exit status: 0 the file was written; 1 the transfer failed (driver, bus,\n"
    "file or number) or the output could not be written; 2 bad usage;\n"
    "128 + the signal when stopped (130 for Ctrl+C).\n";

namespace {

// The long names' own values, above every letter, so that an error can tell
// "--raw=yes" from "-r" and name the option as it was written.
enum LongName : int { kRaw = 0x100, kTwoChannels, kSeparator, kHelp, kVersion };

const option kLongOptions[] = {
    {"raw", no_argument, nullptr, kRaw},
    {"two-channels", no_argument, nullptr, kTwoChannels},
    {"separator", required_argument, nullptr, kSeparator},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The leading '-' hands over each operand where it stands, so that options
// and the operand come in any order whatever POSIXLY_CORRECT says, and
// "--" still ends the options.
constexpr char kShortOptions[] = "-r2hs:";

const char* LongNameOf(int value) {
  for (const option& entry : kLongOptions) {
    if (entry.name != nullptr && entry.val == value) return entry.name;
  }
  return "";
}

CommandLine UsageError(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::kUsageError;
  result.error = std::move(error);
  return result;
}

// getopt_long reports every mistake as '?'; what went wrong is told by the
// option it stopped at. Its own messages are off: these are the program's.
CommandLine MisuseAt(int optionValue, const char* element) {
  if (optionValue == 's') return UsageError("option '-s' requires an argument");
  if (optionValue == kSeparator) return UsageError("option '--separator' requires an argument");
  if (optionValue >= kRaw) {
    return UsageError(std::string("option '--") + LongNameOf(optionValue) + "' doesn't allow an argument");
  }
  if (optionValue == 0) {
    // An unknown long name, in the element getopt_long passed over; or, on
    // MinGW-w64, a '-' among combined letters, which it takes for the start
    // of a long name where glibc calls it an invalid letter.
    const std::string_view text(element);
    if (text.rfind("--", 0) != 0) return UsageError("invalid option -- '-'");
    const std::string_view name = text.substr(2);
    return UsageError("unknown option '--" + std::string(name.substr(0, name.find('='))) + "'");
  }
  return UsageError(std::string("invalid option -- '") + static_cast<char>(optionValue) + "'");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long wants the C form of the command line, program name first.
  std::vector<std::string> texts = {"nicolet2081-cli"};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  CommandLine result;
  result.action = CommandLine::Action::kTransfer;
  std::vector<std::string> operands;
  opterr = 0;
  optind = 0;  // starts afresh, on glibc and MinGW-w64 alike
  for (int value; (value = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
    switch (value) {
      case 1:
        operands.emplace_back(optarg);
        break;
      case 'r':
      case kRaw:
        result.options.RawData = true;
        break;
      case '2':
      case kTwoChannels:
        result.options.TwoChannels = true;
        break;
      case 's':
      case kSeparator:
        result.options.FieldSeparator = optarg;
        break;
      case 'h':
      case kHelp:
        result.action = CommandLine::Action::kHelp;
        return result;
      case kVersion:
        result.action = CommandLine::Action::kVersion;
        return result;
      default:
        return MisuseAt(optopt, argv[static_cast<std::size_t>(optind) - 1]);
    }
  }
  // After "--", the rest are operands.
  for (int k = optind; k < argc; ++k) operands.emplace_back(argv[static_cast<std::size_t>(k)]);
  if (operands.empty()) return UsageError("missing OUTPUT file");
  if (operands.size() > 1) return UsageError("only one OUTPUT file may be given");
  result.options.OutputPath = operands.front();
  return result;
}

}  // namespace cli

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

CommandLine UsageError(std::string error) {
  CommandLine result;
  result.action = CommandLine::Action::kUsageError;
  result.error = std::move(error);
  return result;
}

// Reads the arguments the way getopt_long does: short options may be
// combined ("-r2"), the separator's text may follow its letter ("-s;") or
// its long name ("--separator=;"), options and the operand may come in any
// order, and "--" ends the options. A lone "-" is an operand.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {
    result_.action = CommandLine::Action::kTransfer;
  }

  CommandLine Run() {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size();) {
      const std::string& argument = arguments_[next_++];
      if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
        operands.push_back(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (argument[1] == '-') {
        if (!LongOption(argument.substr(2))) return result_;
      } else if (!ShortOptions(argument.substr(1))) {
        return result_;
      }
    }
    if (operands.empty()) return UsageError("missing OUTPUT file");
    if (operands.size() > 1) return UsageError("only one OUTPUT file may be given");
    result_.options.OutputPath = operands.front();
    return result_;
  }

 private:
  // Each returns false when the parse ends here: help, version or an error.
  bool LongOption(const std::string& text) {
    const auto equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const bool attached = equals != std::string::npos;
    if (name == "separator") {
      if (attached) {
        result_.options.FieldSeparator = text.substr(equals + 1);
        return true;
      }
      return SeparatorFromNextArgument("--separator");
    }
    if (name != "raw" && name != "two-channels" && name != "help" && name != "version") {
      result_ = UsageError("unknown option '--" + name + "'");
      return false;
    }
    if (attached) {
      result_ = UsageError("option '--" + name + "' doesn't allow an argument");
      return false;
    }
    if (name == "raw") {
      result_.options.RawData = true;
    } else if (name == "two-channels") {
      result_.options.TwoChannels = true;
    } else {
      result_.action = name == "help" ? CommandLine::Action::kHelp : CommandLine::Action::kVersion;
      return false;
    }
    return true;
  }

  bool ShortOptions(const std::string& letters) {
    for (std::size_t k = 0; k < letters.size(); ++k) {
      switch (letters[k]) {
        case 'r':
          result_.options.RawData = true;
          break;
        case '2':
          result_.options.TwoChannels = true;
          break;
        case 'h':
          result_.action = CommandLine::Action::kHelp;
          return false;
        case 's':
          if (k + 1 < letters.size()) {
            result_.options.FieldSeparator = letters.substr(k + 1);
            return true;
          }
          return SeparatorFromNextArgument("-s");
        default:
          result_ = UsageError(std::string("invalid option -- '") + letters[k] + "'");
          return false;
      }
    }
    return true;
  }

  bool SeparatorFromNextArgument(const std::string& option) {
    if (next_ == arguments_.size()) {
      result_ = UsageError("option '" + option + "' requires an argument");
      return false;
    }
    result_.options.FieldSeparator = arguments_[next_++];
    return true;
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  CommandLine result_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) { return Parser(arguments).Run(); }

}  // namespace cli

// The command line of nicolet2081-cli.
#pragma once

#include <string>
#include <vector>

#include "transfer/transfer_options.h"

namespace cli {

struct CommandLine {
  enum class Action { kTransfer, kHelp, kVersion, kUsageError };
  Action action = Action::kUsageError;
  transfer::TransferOptions options;
  std::string error;  // what was wrong, for kUsageError
};

// `arguments` excludes the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char kUsageText[];
extern const char kHelpText[];

}  // namespace cli

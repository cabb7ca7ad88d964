// nicolet2081-cli: one transfer from the command line, for scripted and
// headless runs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_feedback.h"
#include "cli/terminal.h"
#include "gpib/gpib_binding.h"
#include "numbers/decimal_mark.h"
#include "transfer/run_transfer.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kTransferFailed = 1;
constexpr int kBadUsage = 2;

int Transfer(const transfer::TransferOptions& options) {
  cli::ConsoleFeedback console(stderr, cli::StandardErrorIsTerminal());
  gpib::SetDriverFailureUi(&console);
  int status = kSuccess;
  try {
    transfer::RunTransfer(options, console);
  } catch (const std::exception& failure) {
    console.ClearBar();
    std::fprintf(stderr, "%s.\n", failure.what());
    status = kTransferFailed;
  }
  gpib::UnloadGpibDriver();
  gpib::SetDriverFailureUi(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  cli::UseUtf8Console();
  transfer::DecimalMark = transfer::ReadSystemDecimalMark();
  const cli::CommandLine command = cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case cli::CommandLine::Action::kHelp:
      std::fputs(cli::kHelpText, stdout);
      return kSuccess;
    case cli::CommandLine::Action::kVersion:
      std::printf("nicolet2081-cli %s\n", NICOLET_VERSION);
      return kSuccess;
    case cli::CommandLine::Action::kUsageError:
      std::fprintf(stderr, "nicolet2081-cli: %s\n%s", command.error.c_str(), cli::kUsageText);
      return kBadUsage;
    case cli::CommandLine::Action::kTransfer:
      break;
  }
  return Transfer(command.options);
}

// nicolet2081-cli: one transfer from the command line, for scripted and
// headless runs.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_feedback.h"
#include "cli/interrupt_signals.h"
#include "cli/terminal.h"
#include "gpib/gpib_binding.h"
#include "numbers/decimal_mark.h"
#include "transfer/interruption.h"
#include "transfer/run_transfer.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kTransferFailed = 1;
constexpr int kBadUsage = 2;

int Transfer(transfer::TransferOptions options) {
  // A lone "-" is standard output, as for the tools people pipe together;
  // "./-" still names a file.
  options.StandardOutput = options.OutputPath == "-";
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
  // A request that came when the transfer no longer looked (while the
  // instrument was released) still ends the run the same way.
  if (const int signalNumber = transfer::InterruptionSignal(); signalNumber != 0) {
    if (status == kSuccess) std::fprintf(stderr, "%s.\n", transfer::TransferInterrupted(signalNumber).what());
    status = transfer::InterruptedExitCode(signalNumber);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  cli::InstallInterruptSignals();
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

// nicolet2081-cli: one transfer from the command line, for scripted and
// headless runs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_feedback.h"
#include "cli/interrupt_signals.h"
#include "cli/system_error_text.h"
#include "cli/terminal.h"
#include "gpib/driver_library.h"
#include "gpib/gpib_binding.h"
#include "numbers/decimal_mark.h"
#include "transfer/interruption.h"
#include "transfer/run_transfer.h"
#include "transfer/transfer_error.h"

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
  } catch (const transfer::FileError& failure) {
    console.ClearBar();
    // The operator's message first, then the path and the system's reason,
    // which the message alone does not tell.
    std::fprintf(stderr, "%s.\n", failure.what());
    if (failure.Code() != 0)
      std::fprintf(stderr, "nicolet2081-cli: %s: %s\n",
                   options.StandardOutput ? "standard output" : options.OutputPath.c_str(),
                   cli::SystemErrorText(failure.Code()).c_str());
    status = kTransferFailed;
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

// A full disk or a closed pipe must not pass for a printed answer.
int PrintAnswer(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return kSuccess;
  const int code = errno;
  std::fprintf(stderr, "nicolet2081-cli: cannot write to standard output: %s\n",
               code != 0 ? std::strerror(code) : "write error");
  return kTransferFailed;
}

}  // namespace

int main(int argc, char** argv) {
  gpib::KeepWorkingFolderOutOfDriverSearch();
  cli::InstallInterruptSignals();
  cli::UseUtf8Console();
  numbers::DecimalMark = numbers::ReadSystemDecimalMark();
  const cli::CommandLine command = cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case cli::CommandLine::Action::kHelp:
      return PrintAnswer(cli::kHelpText);
    case cli::CommandLine::Action::kVersion:
      return PrintAnswer(std::string("nicolet2081-cli ") + NICOLET_VERSION + "\n");
    case cli::CommandLine::Action::kUsageError:
      std::fprintf(stderr, "nicolet2081-cli: %s\n%s", command.error.c_str(), cli::kUsageText);
      return kBadUsage;
    case cli::CommandLine::Action::kTransfer:
      break;
  }
  return Transfer(command.options);
}

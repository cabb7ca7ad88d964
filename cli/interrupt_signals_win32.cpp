#include <windows.h>

#include <csignal>

#include "cli/interrupt_signals.h"
#include "transfer/interruption.h"

namespace cli {

namespace {

// Runs on a thread of its own. Ctrl+C and Ctrl+Break ask the transfer to
// stop, as SIGINT does elsewhere (exit code 130). Closing the console ends
// the process as soon as this returns, so then it waits here while the
// main thread releases the instrument and exits.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (transfer::InterruptionSignal() != 0) ExitProcess(static_cast<UINT>(transfer::InterruptedExitCode(SIGINT)));
  transfer::RequestInterruption(SIGINT);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void InstallInterruptSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace cli

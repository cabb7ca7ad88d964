#include <signal.h>

#include "cli/interrupt_signals.h"
#include "transfer/interruption.h"

namespace cli {

namespace {

// Only async-signal-safe work: the first signal is recorded, a second one
// while the first is being dealt with takes its default course.
void OnInterrupt(int signalNumber) {
  if (transfer::InterruptionSignal() == 0) {
    transfer::RequestInterruption(signalNumber);
    return;
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

void InstallInterruptSignals() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Restarted, so that a signal never turns a driver call or a file call
  // into a failure of its own: the transfer looks at the request after the
  // call instead.
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program (nohup, a shell's
    // background job) stays ignored.
    struct sigaction inherited {};
    if (sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace cli

#include <signal.h>

#include "stop_signals/stop_signals.h"
#include "transfer/interruption.h"

namespace stop_signals {

namespace {

// Set before the handlers are, read by them only.
WakeUp wakeUpHandler = nullptr;

void OnStopSignal(int signalNumber) {
  if (transfer::InterruptionSignal() != 0) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  transfer::RequestInterruption(signalNumber);
  if (wakeUpHandler != nullptr) wakeUpHandler();
}

}  // namespace

void InstallStopSignals(WakeUp wakeUp) {
  wakeUpHandler = wakeUp;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Restarted, so that a signal never turns a driver call or a file call
  // into a failure of its own: the transfer looks at the request after the
  // call instead.
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction inherited {};
    if (sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace stop_signals

#include <signal.h>

#include "cli/interrupt_signals.h"
#include "stop_signals/stop_signals.h"

namespace cli {

void InstallInterruptSignals() {
  stop_signals::InstallStopSignals();
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace cli

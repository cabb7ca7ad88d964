// The POSIX signals by which a terminal or a session asks the program to
// end: SIGINT, SIGTERM and SIGHUP. The first one does not end the program
// where it stands: it is recorded as a request for the running transfer
// (transfer/interruption.h), which stops after the driver call under way,
// releases the instrument and leaves the target as it was. A second one
// while the first is being dealt with takes its default course and ends the
// program at once. A signal that whoever started the program ignores
// (nohup, a shell's background job) stays ignored.
//
// Both front ends install them, so they live here rather than in either;
// the transfer itself handles no signals.
#pragma once

namespace stop_signals {

// Called from the handler after the first request has been recorded, for a
// program whose event loop must wake up to it: only async-signal-safe work.
using WakeUp = void (*)() noexcept;

void InstallStopSignals(WakeUp wakeUp = nullptr);

}  // namespace stop_signals

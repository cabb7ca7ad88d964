#pragma once

namespace cli {

// From here on, a request to end the program (Ctrl+C, a kill, a closed
// terminal or console) does not end it where it stands: it asks the running
// transfer to stop, which then releases the instrument and leaves the
// target as it was. A second request ends the program at once. A reader of
// standard output that goes away becomes a write error, not the end.
void InstallInterruptSignals();

}  // namespace cli

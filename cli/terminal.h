#pragma once

namespace cli {

// Whether standard error is an interactive terminal (a progress bar there
// helps; in a log file it is noise).
bool StandardErrorIsTerminal();

}  // namespace cli

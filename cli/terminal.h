#pragma once

namespace cli {

// Whether standard error is an interactive terminal (a progress bar there
// helps; in a log file it is noise).
bool StandardErrorIsTerminal();

// The messages are UTF-8 ("Accès au fichier refusé"); a Windows console
// shows them right only when told so, and gets its own code page back at
// exit. Nothing to do elsewhere.
void UseUtf8Console();

}  // namespace cli

#include <io.h>
#include <windows.h>

#include <cstdio>

#include "cli/terminal.h"

namespace cli {

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace cli

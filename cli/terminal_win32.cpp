#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "cli/terminal.h"

namespace cli {
namespace {

// The console outlives the program and is shared with the shell that started
// it: the code page found at start-up is put back at exit.
UINT codePageAtStart = 0;

void RestoreCodePage() { SetConsoleOutputCP(codePageAtStart); }

}  // namespace

bool StandardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

void UseUtf8Console() {
  codePageAtStart = GetConsoleOutputCP();  // 0 without a console
  if (codePageAtStart == 0 || codePageAtStart == CP_UTF8) return;
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreCodePage);
}

}  // namespace cli

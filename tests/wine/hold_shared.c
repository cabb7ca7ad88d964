/* Holds FILE open for reading and writing, shared for both but not for
   deletion, as another program might while the export is written, and runs
   the command that follows meanwhile. Exits with that command's exit code.
   Usage: hold_shared.exe FILE PROGRAM [ARGUMENT]... */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: hold_shared.exe FILE PROGRAM [ARGUMENT]...\n", stderr);
    return 2;
  }
  HANDLE held = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (held == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_shared: cannot open %s: %lu\n", argv[1], GetLastError());
    return 2;
  }
  char command[4096] = "";
  for (int k = 2; k < argc; ++k) {
    if (strlen(command) + strlen(argv[k]) + 4 >= sizeof command) return 2;
    strcat(command, "\"");
    strcat(command, argv[k]);
    strcat(command, k + 1 < argc ? "\" " : "\"");
  }
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "hold_shared: cannot start %s: %lu\n", argv[2], GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(held);
  return (int)code;
}

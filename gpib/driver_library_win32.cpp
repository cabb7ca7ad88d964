#include <windows.h>

#include <string>

#include "gpib/driver_library.h"

namespace gpib {

// Whatever folder is set here takes the working folder's place in the
// search. The program's own, which the search already starts with, adds
// nothing else. An empty one would mean the same to Windows, but Wine takes
// it for none set and keeps looking in the working folder.
void KeepWorkingFolderOutOfDriverSearch() {
  std::wstring program(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()))) ==
         program.size())
    program.resize(program.size() * 2);
  const auto separator = program.find_last_of(L"\\/", length);
  if (length == 0 || separator == std::wstring::npos) {
    SetDllDirectoryW(L"");
    return;
  }
  // With its last separator: "C:" alone would name the current folder of C:.
  program.resize(separator + 1);
  SetDllDirectoryW(program.c_str());
}

DriverLibraryHandle OpenDriverLibrary(int& errorNumber) {
  HMODULE library = LoadLibraryA(kDriverFileName);
  errorNumber = static_cast<int>(GetLastError());
  return reinterpret_cast<DriverLibraryHandle>(library);
}

void* FindDriverSymbol(DriverLibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseDriverLibrary(DriverLibraryHandle library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace gpib

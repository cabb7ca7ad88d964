#include <windows.h>

#include "gpib/driver_library.h"

namespace gpib {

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

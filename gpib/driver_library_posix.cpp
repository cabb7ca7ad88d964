#include <dlfcn.h>

#include <cstdio>

#include "gpib/driver_library.h"

namespace gpib {

namespace {
// What a Windows user reads for a library that cannot be loaded
// (ERROR_MOD_NOT_FOUND); the loader here has no error number of its own.
constexpr int kModuleNotFound = 126;
}  // namespace

// dlopen never looks in the working folder for a bare name.
void KeepWorkingFolderOutOfDriverSearch() {}

DriverLibraryHandle OpenDriverLibrary(int& errorNumber) {
  void* library = dlopen(kDriverFileName, RTLD_NOW | RTLD_LOCAL);
  errorNumber = 0;
  if (library == nullptr) {
    errorNumber = kModuleNotFound;
    // The error box only shows the number; someone who started the program
    // from a terminal learns the loader's own reason here.
    const char* reason = dlerror();
    std::fprintf(stderr, "%s: %s\n", kDriverFileName, reason != nullptr ? reason : "cannot be loaded");
  }
  return library;
}

void* FindDriverSymbol(DriverLibraryHandle library, const char* name) {
  return dlsym(library, name);
}

void CloseDriverLibrary(DriverLibraryHandle library) {
  dlclose(library);
}

}  // namespace gpib

// The operating system's dynamic loader, as the driver binding uses it.
// One implementation per platform: driver_library_posix.cpp and
// driver_library_win32.cpp.
#pragma once

namespace gpib {

using DriverLibraryHandle = void*;

#ifdef _WIN32
inline constexpr const char kDriverFileName[] = "GPIB-32.dll";
#else
inline constexpr const char kDriverFileName[] = "libgpib-32.so";
#endif

// Takes the working folder out of the search for the driver, before
// anything is loaded. That folder is wherever the operator happened to be,
// often the export folder or Downloads, and a library of the driver's name
// lying there is not the driver. The search keeps the program's own
// folder, the system's folders and the path.
void KeepWorkingFolderOutOfDriverSearch();

// Loads the driver by bare file name, so the platform's search rules decide
// where it comes from. Returns nullptr on failure. `errorNumber` is always
// set to the platform's error number for the load, read right after it.
DriverLibraryHandle OpenDriverLibrary(int& errorNumber);

// Address of an exported name, or nullptr when the library lacks it.
void* FindDriverSymbol(DriverLibraryHandle library, const char* name);

// Undoes one load.
void CloseDriverLibrary(DriverLibraryHandle library);

}  // namespace gpib

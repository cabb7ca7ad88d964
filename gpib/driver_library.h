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

// Loads the driver by bare file name, so the platform's search rules decide
// where it comes from. Returns nullptr on failure. `errorNumber` is always
// set to the platform's error number for the load, read right after it.
DriverLibraryHandle OpenDriverLibrary(int& errorNumber);

// Address of an exported name, or nullptr when the library lacks it.
void* FindDriverSymbol(DriverLibraryHandle library, const char* name);

// Undoes one load.
void CloseDriverLibrary(DriverLibraryHandle library);

}  // namespace gpib

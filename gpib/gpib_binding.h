// The GPIB driver library, loaded at run time and bound name by name.
#pragma once

#include <cstdint>

#include "gpib/driver_library.h"
#include "gpib/gpib_entry_types.h"

namespace gpib {

// Everything the program uses of the driver. The status variables live in
// the library and change with every call, so they are kept as addresses
// and read at each use, never copied.
struct GpibBinding {
  DriverLibraryHandle DriverLibrary = nullptr;
  // Loads of DriverLibrary that no unload has undone yet: the loader counts
  // them too, and a close beyond them would close a handle no longer open.
  int LoadCount = 0;
  const volatile std::int32_t* user_ibsta = nullptr;
  const volatile std::int32_t* user_iberr = nullptr;
  const volatile std::int32_t* user_ibcnt = nullptr;
  IbclrEntry ibclr = nullptr;
  IbdevEntry ibdev = nullptr;
  IbonlEntry ibonl = nullptr;
  IbrdEntry ibrd = nullptr;
  IbrspEntry ibrsp = nullptr;
  IbtrgEntry ibtrg = nullptr;
  IbwaitEntry ibwait = nullptr;
  IbwrtEntry ibwrt = nullptr;
};

// Program-wide, zero until the first transfer binds the driver.
extern GpibBinding Gpib;

// The instrument's two bus addresses, set by every transfer and never reset.
extern std::int32_t DataDevice;
extern std::int32_t CommandDevice;

// Loads the library (one more load on every call) and binds all eleven
// names. Returns only when everything is bound; otherwise reports the
// failure in an error box and ends the program.
void LoadGpibDriver();

// Undoes one load, if one is left that no unload has undone.
void UnloadGpibDriver();

// Current status values, read through the bound addresses.
std::int32_t CurrentIbsta();
std::int32_t CurrentIberr();
std::int32_t CurrentIbcntl();

// The ERR test: the last driver call failed.
bool GpibCallFailed();

}  // namespace gpib

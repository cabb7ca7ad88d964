#include "gpib/gpib_binding.h"

#include <string>

#include "gpib/gpib_status.h"
#include "gpib/program_end.h"

namespace gpib {

GpibBinding Gpib;
std::int32_t DataDevice = 0;
std::int32_t CommandDevice = 0;

namespace {

// Looks up one name and stores its address, converted to the field's type.
// Returns whether the library has it.
template <typename Field>
bool Bind(Field& field, const char* name) {
  void* address = FindDriverSymbol(Gpib.DriverLibrary, name);
  field = reinterpret_cast<Field>(address);
  return address != nullptr;
}

}  // namespace

void LoadGpibDriver() {
  int errorNumber = 0;
  Gpib.DriverLibrary = OpenDriverLibrary(errorNumber);
  if (Gpib.DriverLibrary == nullptr) {
    RunEndOfProgramCleanups();
    ShowDriverErrorBox("LoadLibrary FAILED!  " + std::to_string(errorNumber));
    EndProgramAfterDriverFailure();
  }
  ++Gpib.LoadCount;

  // Every name is looked up, even after one is missing, so the binding is
  // the same whichever name a faulty library lacks.
  bool complete = true;
  complete &= Bind(Gpib.user_ibsta, "user_ibsta");
  complete &= Bind(Gpib.user_iberr, "user_iberr");
  complete &= Bind(Gpib.user_ibcnt, "user_ibcnt");
  complete &= Bind(Gpib.ibclr, "ibclr");
  complete &= Bind(Gpib.ibdev, "ibdev");
  complete &= Bind(Gpib.ibonl, "ibonl");
  complete &= Bind(Gpib.ibrd, "ibrd");
  complete &= Bind(Gpib.ibrsp, "ibrsp");
  complete &= Bind(Gpib.ibtrg, "ibtrg");
  complete &= Bind(Gpib.ibwait, "ibwait");
  complete &= Bind(Gpib.ibwrt, "ibwrt");
  if (!complete) {
    RunEndOfProgramCleanups();
    ShowDriverErrorBox("GetProcAddress FAILED!");
    UnloadGpibDriver();
    EndProgramAfterDriverFailure();
  }
}

void UnloadGpibDriver() {
  // Another window of the same process, or the window closing after a
  // failure report, may come after the last load was undone: the loader
  // would then read freed memory.
  if (Gpib.LoadCount == 0) return;
  CloseDriverLibrary(Gpib.DriverLibrary);
  if (--Gpib.LoadCount == 0) Gpib.DriverLibrary = nullptr;
}

std::int32_t CurrentIbsta() { return *Gpib.user_ibsta; }
std::int32_t CurrentIberr() { return *Gpib.user_iberr; }
std::int32_t CurrentIbcntl() { return *Gpib.user_ibcnt; }

bool GpibCallFailed() { return (CurrentIbsta() & kIbstaErr) != 0; }

}  // namespace gpib

#include "app/win32/startup.h"

#include <windows.h>
#include <commctrl.h>

#include "gpib/program_end.h"
#include "numbers/decimal_mark.h"

namespace app::win32 {

WindowStartUp::WindowStartUp() {
  numbers::DecimalMark = numbers::ReadSystemDecimalMark();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  gpib::SetDriverFailureUi(&failureBoxes_);
}

WindowStartUp::~WindowStartUp() { gpib::SetDriverFailureUi(nullptr); }

}  // namespace app::win32

#include "app/win32/driver_failure_boxes.h"

#include <windows.h>

#include "app/advice_box.h"
#include "app/win32/message_boxes.h"
#include "app/window_layout.h"

namespace app::win32 {

void DriverFailureBoxes::ShowErrorBox(const std::string& text) {
  // The boxes come up in the middle of a transfer, under its wait cursor;
  // the operator needs the arrow to answer them.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // No owner: every window of the program waits for the box. The driver's
  // messages are plain ASCII, which UTF-8 carries unchanged.
  ShowMessageBox(nullptr, BoxKind::kError, kDriverErrorCaption, text);
}

void DriverFailureBoxes::ShowAdvice(const std::string& advice) {
  const auto text = AdviceBoxText(advice);
  if (!text) return;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  ShowMessageBox(nullptr, BoxKind::kInformation, kAdviceCaption, *text);
}

void DriverFailureBoxes::EndProgram(int exitCode) {
  // Called from deep inside a transfer with the message loop on the stack:
  // nothing of it may run again, and the core has already removed its
  // temporary file, so the process simply stops.
  ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace app::win32

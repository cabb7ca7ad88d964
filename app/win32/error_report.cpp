#include "app/win32/error_report.h"

#include "app/win32/message_boxes.h"
#include "app/window_layout.h"

namespace app::win32 {

void ShowErrorReport(HWND owner, std::string_view message) {
  ShowMessageBox(owner, BoxKind::kError, kErrorReportCaption, ErrorReportText(message));
}

}  // namespace app::win32

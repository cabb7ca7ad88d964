#include "app/qt/error_report.h"

#include "app/qt/layout_text.h"
#include "app/qt/message_boxes.h"
#include "app/window_layout.h"

namespace app::qt {

void ShowErrorReport(QWidget* owner, std::string_view message) {
  ShowMessageBox(owner, QMessageBox::Critical, LayoutText(kErrorReportCaption), LayoutText(ErrorReportText(message)));
}

}  // namespace app::qt

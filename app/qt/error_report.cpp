#include "app/qt/error_report.h"

#include "app/qt/layout_text.h"
#include "app/qt/message_boxes.h"
#include "app/window_layout.h"

namespace app::qt {

void ShowErrorReport(QWidget* owner, const QString& message) {
  const QByteArray utf8 = message.toUtf8();
  ShowMessageBox(owner, QMessageBox::Critical, LayoutText(kErrorReportCaption),
                 LayoutText(ErrorReportText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))));
}

}  // namespace app::qt

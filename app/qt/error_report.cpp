#include "app/qt/error_report.h"

#include "app/qt/instrument_text.h"
#include "app/qt/layout_text.h"
#include "app/qt/message_boxes.h"
#include "app/window_layout.h"
#include "transfer/transfer_error.h"

namespace app::qt {

QString FailureMessage(const std::exception& failure) {
  const std::string_view message = failure.what();
  if (const auto* conversion = dynamic_cast<const transfer::ConversionError*>(&failure)) {
    const std::string quoted = "'" + conversion->Text() + "'";
    if (message.substr(0, quoted.size()) == quoted) {
      const std::string_view rest = message.substr(quoted.size());
      return QLatin1Char('\'') + FromWindows1252(conversion->Text()) + QLatin1Char('\'') +
             QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    }
  }
  return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
}

void ShowErrorReport(QWidget* owner, const QString& message) {
  const QByteArray utf8 = message.toUtf8();
  ShowMessageBox(owner, QMessageBox::Critical, LayoutText(kErrorReportCaption),
                 LayoutText(ErrorReportText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))));
}

}  // namespace app::qt

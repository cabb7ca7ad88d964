#include "app/qt/driver_failure_boxes.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/advice_box.h"
#include "app/qt/layout_text.h"
#include "app/qt/message_boxes.h"
#include "app/window_layout.h"

namespace app::qt {

namespace {

// The boxes come up in the middle of a transfer, under its wait cursor; the
// operator needs the arrow to answer them.
void ShowUnderArrow(QMessageBox::Icon icon, std::string_view caption, const QString& text) {
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  ShowMessageBox(nullptr, icon, LayoutText(caption), text);
  if (busy) QApplication::restoreOverrideCursor();
}

}  // namespace

void DriverFailureBoxes::ShowErrorBox(const std::string& text) {
  // The driver's messages are plain ASCII.
  ShowUnderArrow(QMessageBox::Critical, kDriverErrorCaption, QString::fromLatin1(text));
}

void DriverFailureBoxes::ShowAdvice(const std::string& advice) {
  if (const auto text = AdviceBoxText(advice))
    ShowUnderArrow(QMessageBox::Information, kAdviceCaption, QString::fromStdString(*text));
}

void DriverFailureBoxes::EndProgram(int exitCode) {
  // Called from deep inside a transfer with the event loop on the stack:
  // tearing Qt down from here could hang or crash, and the core has already
  // removed its temporary file, so the process simply stops.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exitCode);
}

}  // namespace app::qt

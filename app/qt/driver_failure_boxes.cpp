#include "app/qt/driver_failure_boxes.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/qt/layout_text.h"
#include "app/qt/message_boxes.h"
#include "app/window_layout.h"

namespace app::qt {

void DriverFailureBoxes::ShowErrorBox(const std::string& text) {
  // The boxes come up in the middle of a transfer, under its wait cursor;
  // the operator needs the arrow to answer them.
  const bool busy = QApplication::overrideCursor() != nullptr;
  if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  // The driver's messages are plain ASCII.
  ShowMessageBox(nullptr, QMessageBox::Critical, LayoutText(kDriverErrorCaption), QString::fromLatin1(text));
  if (busy) QApplication::restoreOverrideCursor();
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

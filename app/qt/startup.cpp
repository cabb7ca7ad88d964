#include "app/qt/startup.h"

#include "app/qt/app_icon.h"
#include "app/qt/layout_text.h"
#include "app/window_layout.h"
#include "gpib/program_end.h"
#include "numbers/decimal_mark.h"

namespace app::qt {

WindowStartUp::WindowStartUp(QApplication& application) {
  transfer::DecimalMark = transfer::ReadSystemDecimalMark();
  // The application name, not the display name: Qt would append the display
  // name to every window's caption.
  QApplication::setApplicationName(LayoutText(kApplicationTitle));
  application.setWindowIcon(ApplicationIcon());
  gpib::SetDriverFailureUi(&failureBoxes_);
}

WindowStartUp::~WindowStartUp() { gpib::SetDriverFailureUi(nullptr); }

}  // namespace app::qt

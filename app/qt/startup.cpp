#include "app/qt/startup.h"

#include "app/qt/app_icon.h"
#include "app/qt/layout_text.h"
#include "app/qt/qt_translations.h"
#include "app/window_layout.h"
#include "gpib/program_end.h"
#include "numbers/decimal_mark.h"

namespace app::qt {

WindowStartUp::WindowStartUp(QApplication& application) {
  numbers::DecimalMark = numbers::ReadSystemDecimalMark();
  // The application name, not the display name: Qt would append the display
  // name to every window's caption.
  QApplication::setApplicationName(LayoutText(kApplicationTitle));
  application.setWindowIcon(ApplicationIcon());
  InstallQtTranslations(qtTexts_, QLocale::system());
  gpib::SetDriverFailureUi(&failureBoxes_);
}

WindowStartUp::~WindowStartUp() {
  QCoreApplication::removeTranslator(&qtTexts_);
  gpib::SetDriverFailureUi(nullptr);
}

}  // namespace app::qt

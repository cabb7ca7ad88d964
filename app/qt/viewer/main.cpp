// nicolet2081-view-qt: the viewer's window on Linux. nicolet2081-view
// starts it in its own place, with the export to show, when no --svg asks
// for a drawing without a window.
#include <QApplication>
#include <QStringList>
#include <QTranslator>

#include "app/qt/app_icon.h"
#include "app/qt/display_opening.h"
#include "app/qt/qt_translations.h"
#include "app/qt/viewer/viewer_window.h"
#include "numbers/decimal_mark.h"
#include "viewer/window_texts.h"

int main(int argc, char** argv) {
  app::qt::DisplayOpening opening(
      {"nicolet2081-view", "nicolet2081-view --svg OUT.svg FILE draws the file without a window"});
  QApplication application(argc, argv);
  opening.Release();
  QApplication::setApplicationName(QString::fromStdString(viewer::WindowTitle("")));
  application.setWindowIcon(app::qt::ApplicationIcon());
  QTranslator qtTexts;
  app::qt::InstallQtTranslations(qtTexts, QLocale::system());

  app::qt::ViewerWindow window(numbers::ReadSystemDecimalMark());
  // Qt has taken its own options out; what is left is the file, after any "--".
  QStringList arguments = QApplication::arguments().mid(1);
  if (!arguments.isEmpty() && arguments.front() == QStringLiteral("--")) arguments.removeFirst();
  if (!arguments.isEmpty()) window.OpenFile(arguments.front());
  window.show();
  return application.exec();
}

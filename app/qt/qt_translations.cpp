#include "app/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace app::qt {

bool InstallQtTranslations(QTranslator& translator, const QLocale& locale) {
  // qtbase_ holds the widgets' and dialogs' texts; the qt_ files of the same
  // folder only forward to it and to modules this program does not use.
  if (!translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace app::qt

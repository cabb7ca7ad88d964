// Qt's own texts (the save dialog's caption, labels and buttons) in the
// user's language, as the platform's dialogs speak it on Windows; the
// window's own texts are French whatever the locale.
#pragma once

#include <QLocale>
#include <QTranslator>

namespace app::qt {

// Loads Qt's translation for `locale` (Debian's qt6-translations-l10n) into
// `translator` and installs it for the application. False when there is
// none for that language (English, or the package is missing): Qt's texts
// then stay English.
bool InstallQtTranslations(QTranslator& translator, const QLocale& locale);

}  // namespace app::qt

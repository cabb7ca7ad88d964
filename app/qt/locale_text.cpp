#include "app/qt/locale_text.h"

#include <langinfo.h>

#include <QList>
#include <climits>
#include <cstring>
#include <cwchar>

namespace app::qt {

namespace {

// glibc's name of the C and POSIX locales' character set.
constexpr char kAsciiOnly[] = "ANSI_X3.4-1968";

}  // namespace

std::string ToLocaleText(const QString& text) {
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, kAsciiOnly) == 0) return text.toStdString();
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  std::mbstate_t state{};
  char encoded[MB_LEN_MAX];
  // wchar_t holds a whole code point on Linux, the only system this window
  // runs on; the Windows window has a converter of its own.
  for (const char32_t character : text.toUcs4()) {
    const std::size_t length = std::wcrtomb(encoded, static_cast<wchar_t>(character), &state);
    if (length == static_cast<std::size_t>(-1)) {
      throw UnwritableTextError(QString::fromUcs4(&character, 1).toStdString(), nl_langinfo(CODESET));
    }
    bytes.append(encoded, length);
  }
  // A stateful encoding ends in its initial shift state; the NUL that
  // wcrtomb appends for that is not part of the text.
  const std::size_t length = std::wcrtomb(encoded, L'\0', &state);
  if (length != static_cast<std::size_t>(-1) && length > 1) bytes.append(encoded, length - 1);
  return bytes;
}

}  // namespace app::qt

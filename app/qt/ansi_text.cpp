#include "app/qt/ansi_text.h"

#include <QList>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

namespace app::qt {

namespace {

constexpr char kUnrepresentable = '?';

// ICU's converter puts its own substitute byte (0x1A) in place of a character
// it cannot map, and Qt's Latin-1 one gives one '?' per UTF-16 unit, so each
// character is converted alone and checked on the way back.
char EncodeOne(char32_t character, QStringEncoder& encoder, QStringDecoder& decoder) {
  if (!encoder.isValid()) return character <= 0xFF ? static_cast<char>(character) : kUnrepresentable;
  const QString one = QString::fromUcs4(&character, 1);
  const QByteArray bytes = encoder.encode(one);
  if (bytes.size() != 1 || QString(decoder.decode(bytes)) != one) return kUnrepresentable;
  return bytes[0];
}

}  // namespace

std::string ToSystemAnsi(const QString& text) {
  QStringEncoder encoder("windows-1252");
  QStringDecoder decoder("windows-1252");
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  const QList<uint> characters = text.toUcs4();
  for (const uint character : characters) bytes.push_back(EncodeOne(character, encoder, decoder));
  return bytes;
}

}  // namespace app::qt

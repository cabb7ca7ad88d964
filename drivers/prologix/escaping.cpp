/*
 * Escapes data bytes so the controller passes them to the instrument unchanged.
 */
#include "drivers/prologix/escaping.h"

namespace prologix {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kEsc = '\x1b';
constexpr char kPlus = '+';
}  // namespace

std::string EscapeData(std::string_view data) {
  std::string escaped;
  // Every byte may need an ESC, so twice the size is the most needed.
  escaped.reserve(data.size() * 2);
  for (const char byte : data) {
    if (byte == kCr || byte == kLf || byte == kEsc || byte == kPlus) escaped += kEsc;
    escaped += byte;
  }
  return escaped;
}

}  // namespace prologix

#include "app/failure_message.h"

#include <array>

#include "transfer/transfer_error.h"

namespace app {

namespace {

// 0x80 to 0x9F; every other byte is the Latin-1 character of its number.
constexpr std::array<char16_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& text, char16_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// 'text', appended piece by piece: "'" + text draws a false -Wrestrict
// warning from MinGW-w64's GCC 12.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    AppendUtf8(text, code >= 0x80 && code <= 0x9F ? kHighControls[code - 0x80] : char16_t(code));
  }
  return text;
}

std::string FailureMessage(const std::exception& failure) {
  const std::string_view message = failure.what();
  if (const auto* conversion = dynamic_cast<const transfer::ConversionError*>(&failure)) {
    const std::string quoted = Quoted(conversion->Text());
    if (message.substr(0, quoted.size()) == quoted)
      return Quoted(Windows1252ToUtf8(conversion->Text())) + std::string(message.substr(quoted.size()));
  }
  return std::string(message);
}

}  // namespace app

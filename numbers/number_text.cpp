// Reading integers and decimal numbers. The scanners are the program's own:
// the instrument's fields are fixed-width and may be padded with blanks in
// front, and the C library's readers would accept more (tabs, hexadecimal
// floats, "inf", the locale's decimal point) than the export rules allow.
#include <string>

#include "numbers/extended_decimal.h"
#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

// A field ends at its first NUL: the instrument pads short answers with NULs,
// and a message could not show one to the operator anyway.
std::string_view UpToNul(std::string_view text) {
  const auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

[[noreturn]] void RejectInteger(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' n'est pas une valeur entière correcte", std::string(text));
}

[[noreturn]] void RejectDecimal(std::string_view text) {
  throw ConversionError("'" + std::string(text) + "' n'est pas une valeur flottante correcte", std::string(text));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An exponent stops taking digits once it reaches this, so that a long run of
// exponent digits cannot overflow the reader; the digit left over makes the
// text invalid.
constexpr int kExponentDigitCap = 500;

}  // namespace

std::int32_t ParseIntegerText(std::string_view text) {
  const std::string_view field = UpToNul(text);
  std::size_t pos = field.find_first_not_of(' ');
  if (pos == std::string_view::npos) RejectInteger(field);

  if (field[pos] == '$') {
    ++pos;
    if (pos == field.size()) RejectInteger(field);
    std::uint64_t pattern = 0;
    for (; pos < field.size(); ++pos) {
      const int digit = HexDigitValue(field[pos]);
      if (digit < 0) RejectInteger(field);
      pattern = pattern * 16 + static_cast<std::uint64_t>(digit);
      if (pattern > 0xFFFFFFFFu) RejectInteger(field);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern));
  }

  const bool negative = field[pos] == '-';
  if (field[pos] == '+' || field[pos] == '-') ++pos;
  if (pos == field.size()) RejectInteger(field);
  std::int64_t magnitude = 0;
  for (; pos < field.size(); ++pos) {
    if (!IsDigit(field[pos])) RejectInteger(field);
    magnitude = magnitude * 10 + (field[pos] - '0');
    // -2147483648 is refused as well: the magnitude must fit on its own.
    if (magnitude > 2147483647) RejectInteger(field);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

long double ParseDecimalText(std::string_view text, char decimalMark) {
  const std::string_view field = UpToNul(text);
  std::size_t pos = 0;
  const std::size_t end = field.size();
  while (pos < end && field[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < end && (field[pos] == '+' || field[pos] == '-')) {
    negative = field[pos] == '-';
    ++pos;
  }

  // The digits before and after the mark make one integer; leading zeros are
  // left out so that a long run of them costs nothing.
  std::string digits;
  std::int64_t fractionDigits = 0;
  bool mantissaSeen = false;
  for (; pos < end && IsDigit(field[pos]); ++pos) {
    mantissaSeen = true;
    if (!digits.empty() || field[pos] != '0') digits.push_back(field[pos]);
  }
  if (pos < end && field[pos] == decimalMark) {
    mantissaSeen = true;
    for (++pos; pos < end && IsDigit(field[pos]); ++pos) {
      ++fractionDigits;
      if (!digits.empty() || field[pos] != '0') digits.push_back(field[pos]);
    }
  }
  if (!mantissaSeen) RejectDecimal(field);

  int exponent = 0;
  if (pos < end && (field[pos] == 'E' || field[pos] == 'e')) {
    ++pos;
    bool exponentNegative = false;
    if (pos < end && (field[pos] == '+' || field[pos] == '-')) {
      exponentNegative = field[pos] == '-';
      ++pos;
    }
    for (; pos < end && IsDigit(field[pos]) && exponent < kExponentDigitCap; ++pos) {
      exponent = exponent * 10 + (field[pos] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }

  while (pos < end && field[pos] == ' ') ++pos;
  if (pos != end) RejectDecimal(field);

  const ExtendedReading reading = DecimalToExtended(digits, exponent - fractionDigits, negative);
  if (reading.overflow) RejectDecimal(field);
  return reading.value;
}

}  // namespace numbers

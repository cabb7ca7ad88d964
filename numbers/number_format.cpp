// Writing decimal numbers in general form with 15 significant digits. The
// digits are worked out exactly from the value's bits rather than with
// printf, whose output follows the locale and the C library in use.
#include <cstdint>
#include <string>

#include "numbers/extended_decimal.h"
#include "numbers/extended_format.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

constexpr std::uint64_t kTenToThe14 = 100000000000000ull;
constexpr std::uint64_t kTenToThe15 = 1000000000000000ull;

// The exponent form takes over outside these decimal exponents (value =
// 0.d1d2… × 10^E), so 0.0001 is still written plainly and 1E15 is not.
constexpr int kPlainExponentMin = -3;
constexpr int kPlainExponentMax = 15;

}  // namespace

std::string FormatGeneralNumber(long double value, char decimalMark) {
  const ExtendedParts parts = Decompose(value);
  if (parts.biasedExponent == 0) return "0";
  if (parts.biasedExponent == kExtendedExponentMax) {
    // Not reached by the program, whose arithmetic stops at overflow.
    if (parts.significand == (std::uint64_t{1} << 63)) return parts.negative ? "-INF" : "INF";
    return "NAN";
  }
  if ((parts.significand >> 63) == 0) return "NAN";  // an encoding the FPU refuses

  const EighteenDigits rounded =
      RoundTo18Digits(parts.significand, parts.biasedExponent - kExtendedExponentBias - 63);

  // The 18 digits are rounded again, to 15, by the 16th digit alone. This
  // double rounding is deliberate: 0.1234567890123454996 is written as
  // 0.123456789012346, and a double near 1E-6 that lies just below it is
  // still written as 1E-6.
  std::uint64_t kept = rounded.digits / 1000;
  int exponent = rounded.exponent;
  if ((rounded.digits / 100) % 10 >= 5) {
    ++kept;
    if (kept == kTenToThe15) {
      kept = kTenToThe14;
      ++exponent;
    }
  }
  char digits[15];
  for (int i = 14; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }
  int count = 15;  // the digits written: trailing zeros are not
  while (count > 1 && digits[count - 1] == '0') --count;

  std::string text;
  if (parts.negative) text += '-';
  if (exponent > kPlainExponentMax || exponent < kPlainExponentMin) {
    text += digits[0];
    if (count > 1) {
      text += decimalMark;
      text.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    text += 'E';
    text += std::to_string(exponent - 1);
  } else if (exponent >= 1) {
    for (int i = 0; i < exponent; ++i) text += i < count ? digits[i] : '0';
    if (count > exponent) {
      text += decimalMark;
      text.append(digits + exponent, static_cast<std::size_t>(count - exponent));
    }
  } else {
    text += '0';
    text += decimalMark;
    text.append(static_cast<std::size_t>(-exponent), '0');
    text.append(digits, static_cast<std::size_t>(count));
  }
  return text;
}

}  // namespace numbers

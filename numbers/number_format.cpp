// Writing decimal numbers in general form with 15 significant digits. The
// digits are worked out exactly from the value's bits rather than with
// printf, whose output follows the locale and the C library in use.
#include <array>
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

// Drops `Zeros` trailing zeros from `kept` when it has as many. The divisor
// is a constant, so the compiler turns the division into a multiplication:
// a division instruction costs several times the rest of the number.
template <int Zeros>
void DropTrailingZeros(std::uint64_t& kept, int& count) {
  constexpr std::uint64_t power = [] {
    std::uint64_t p = 1;
    for (int i = 0; i < Zeros; ++i) p *= 10;
    return p;
  }();
  if (kept % power == 0) {
    kept /= power;
    count -= Zeros;
  }
}

// "00" to "99", two characters a number.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[static_cast<std::size_t>(2 * n)] = static_cast<char>('0' + n / 10);
    pairs[static_cast<std::size_t>(2 * n + 1)] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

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
  // The trailing zeros go first, a power of ten at a time, so that only the
  // digits written are worked out: most values the program writes have a
  // few significant digits, and a division per digit was most of the cost.
  // Any run of up to 15 trailing zeros is one sum of 8, 4, 2 and 1.
  int count = 15;
  DropTrailingZeros<8>(kept, count);
  DropTrailingZeros<4>(kept, count);
  DropTrailingZeros<2>(kept, count);
  DropTrailingZeros<1>(kept, count);
  char digits[15];
  // `kept` has exactly `count` digits now.
  for (int i = count; i > 0;) {
    if (i >= 2) {
      i -= 2;
      const auto pair = static_cast<std::size_t>(kept % 100) * 2;
      digits[i] = kDigitPairs[pair];
      digits[i + 1] = kDigitPairs[pair + 1];
      kept /= 100;
    } else {
      digits[--i] = static_cast<char>('0' + kept);
    }
  }

  char text[40];
  int length = 0;
  if (parts.negative) text[length++] = '-';
  if (exponent > kPlainExponentMax || exponent < kPlainExponentMin) {
    text[length++] = digits[0];
    if (count > 1) {
      text[length++] = decimalMark;
      for (int i = 1; i < count; ++i) text[length++] = digits[i];
    }
    text[length++] = 'E';
    int shown = exponent - 1;
    if (shown < 0) {
      text[length++] = '-';
      shown = -shown;
    }
    char reversed[8];
    int places = 0;
    do {
      reversed[places++] = static_cast<char>('0' + shown % 10);
      shown /= 10;
    } while (shown != 0);
    while (places > 0) text[length++] = reversed[--places];
  } else if (exponent >= 1) {
    for (int i = 0; i < exponent; ++i) text[length++] = i < count ? digits[i] : '0';
    if (count > exponent) {
      text[length++] = decimalMark;
      for (int i = exponent; i < count; ++i) text[length++] = digits[i];
    }
  } else {
    text[length++] = '0';
    text[length++] = decimalMark;
    for (int i = 0; i < -exponent; ++i) text[length++] = '0';
    for (int i = 0; i < count; ++i) text[length++] = digits[i];
  }
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace numbers

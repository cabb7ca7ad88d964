// The stages of DecimalToExtended (extended_decimal.h), in the order it
// takes them. Each is exact: only the last rounding loses anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numbers/extended_decimal.h"
#include "numbers/number_bigint.h"

namespace numbers::decimal_reading {

// digits × 10^exponent10.
struct DecimalValue {
  std::string_view digits;
  std::int64_t exponent10 = 0;
};

// The same value without leading or trailing zeros among its digits: none
// are left for zero.
DecimalValue SignificantDigits(std::string_view digits, std::int64_t exponent10);

enum class Magnitude { kZero, kWithinRange, kOverflow };

// What the count of significant digits and the exponent alone tell: zero
// (also below half the smallest subnormal extended), past the largest
// extended, or a value to work out.
Magnitude MagnitudeByDecade(const DecimalValue& significant);

// A halfway point between two neighbouring extended values has at most
// 11515 significant digits (an odd 65-bit integer times 5^16446, over a
// power of ten). Digits beyond this many can only tell on which side of such
// a point the text lies, so the rest is replaced by one nonzero digit.
inline constexpr std::size_t kDecisiveDigits = 11600;

// A value that rounds as `significant` does, with no more than one digit
// beyond kDecisiveDigits; a shortened text is kept in `storage`.
DecimalValue DecisiveDigits(const DecimalValue& significant, std::string& storage);

// value = numerator / denominator × 2^binaryScale.
struct ExactRatio {
  BigUnsigned numerator;
  BigUnsigned denominator;
  std::int64_t binaryScale = 0;
};
ExactRatio ExactRatioOf(const DecimalValue& value);

// e such that 2^e <= value < 2^(e + 1).
std::int64_t BinaryExponent(const ExactRatio& ratio);

// significand × 2^unit.
struct ScaledSignificand {
  std::uint64_t significand = 0;
  std::int64_t unit = 0;
};

// The value in units of 2^unit, rounded to nearest with ties to even; a
// significand that rounds up to 2^64 becomes 2^63 of the next unit.
ScaledSignificand RoundToUnit(ExactRatio ratio, std::int64_t unit);

// The extended value of `rounded`, negated when `negative`: normal when the
// significand's top bit is set, else subnormal or zero; beyond the
// exponent's range it is an overflow.
ExtendedReading Assemble(const ScaledSignificand& rounded, bool negative);

}  // namespace numbers::decimal_reading

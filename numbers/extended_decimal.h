// Exact conversions between decimal digits and extended values, done in
// integer arithmetic so that their results depend neither on the C library
// nor on the floating-point unit's settings.
#pragma once

#include <cstdint>
#include <string_view>

namespace numbers {

struct ExtendedReading {
  bool overflow = false;  // the value is beyond the extended range
  long double value = 0.0L;
};

// The extended value nearest (ties to even) to digits × 10^exponent10, negated
// when `negative`. `digits` holds only '0'..'9' and may be empty (zero).
// Values below the extended range become subnormal or zero.
ExtendedReading DecimalToExtended(std::string_view digits, std::int64_t exponent10, bool negative);

// A positive value held to 18 significant digits: value ≈ 0.d1…d18 × 10^exponent,
// with `digits` = d1…d18 as an integer (10^17 ≤ digits < 10^18).
struct EighteenDigits {
  std::uint64_t digits = 0;
  int exponent = 0;
};

// |significand × 2^binaryExponent| rounded to 18 significant digits, to
// nearest with ties to even. The significand must have its top bit set.
EighteenDigits RoundTo18Digits(std::uint64_t significand, int binaryExponent);

}  // namespace numbers

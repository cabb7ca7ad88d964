#include "numbers/extended_decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <string>

#include "numbers/decimal_reading.h"
#include "numbers/extended_format.h"
#include "numbers/number_bigint.h"
#include "numbers/wide_unsigned.h"

namespace numbers {
namespace {

// Below 10^-4952 a value is less than half the smallest subnormal extended
// (about 3.6e-4951) and reads as zero; from 10^4933 on it is past the largest
// extended (about 1.19e4932).
constexpr std::int64_t kZeroBelowDecade = -4951;
constexpr std::int64_t kOverflowFromDecade = 4933;

// 5^0 to 5^27, the powers of five that fit in 64 bits.
constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

ExtendedReading Zero(bool negative) { return {false, negative ? -0.0L : 0.0L}; }

ExtendedReading Overflow() { return {true, 0.0L}; }

}  // namespace

namespace decimal_reading {

DecimalValue SignificantDigits(std::string_view digits, std::int64_t exponent10) {
  const auto first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return {};
  digits.remove_prefix(first);
  const auto last = digits.find_last_not_of('0');
  exponent10 += static_cast<std::int64_t>(digits.size() - 1 - last);
  return {digits.substr(0, last + 1), exponent10};
}

Magnitude MagnitudeByDecade(const DecimalValue& significant) {
  if (significant.digits.empty()) return Magnitude::kZero;
  // value < 10^decade and value >= 10^(decade - 1)
  const std::int64_t decade = static_cast<std::int64_t>(significant.digits.size()) + significant.exponent10;
  if (decade - 1 >= kOverflowFromDecade) return Magnitude::kOverflow;
  if (decade < kZeroBelowDecade) return Magnitude::kZero;
  return Magnitude::kWithinRange;
}

DecimalValue DecisiveDigits(const DecimalValue& significant, std::string& storage) {
  if (significant.digits.size() <= kDecisiveDigits) return significant;
  // The last digit kept is nonzero, so what is dropped is more than nothing.
  storage.reserve(kDecisiveDigits + 1);
  storage.assign(significant.digits.substr(0, kDecisiveDigits));
  storage.push_back('1');
  return {storage, significant.exponent10 + static_cast<std::int64_t>(significant.digits.size() - kDecisiveDigits) - 1};
}

// As 10^n = 5^n × 2^n, the powers of ten become powers of five on one side
// and a power of two outside.
ExactRatio ExactRatioOf(const DecimalValue& value) {
  ExactRatio ratio{BigUnsigned::FromDecimalDigits(value.digits), BigUnsigned(1), value.exponent10};
  if (value.exponent10 >= 0) {
    ratio.numerator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(value.exponent10));
  } else {
    ratio.denominator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-value.exponent10));
  }
  return ratio;
}

std::int64_t BinaryExponent(const ExactRatio& ratio) {
  std::int64_t exponent2 =
      static_cast<std::int64_t>(ratio.numerator.BitLength()) - static_cast<std::int64_t>(ratio.denominator.BitLength());
  // Only the smaller side is copied and shifted: the copies are what this
  // reading spends most of its time on.
  if (exponent2 >= 0) {
    BigUnsigned scaledDenominator = ratio.denominator;
    scaledDenominator.ShiftLeft(static_cast<std::size_t>(exponent2));
    if (Compare(ratio.numerator, scaledDenominator) < 0) --exponent2;
  } else {
    BigUnsigned scaledNumerator = ratio.numerator;
    scaledNumerator.ShiftLeft(static_cast<std::size_t>(-exponent2));
    if (Compare(scaledNumerator, ratio.denominator) < 0) --exponent2;
  }
  return exponent2 + ratio.binaryScale;
}

ScaledSignificand RoundToUnit(ExactRatio ratio, std::int64_t unit) {
  const std::int64_t shift = ratio.binaryScale - unit;
  if (shift >= 0) {
    ratio.numerator.ShiftLeft(static_cast<std::size_t>(shift));
  } else {
    ratio.denominator.ShiftLeft(static_cast<std::size_t>(-shift));
  }
  const SmallQuotient division = DivideToSmallQuotient(std::move(ratio.numerator), ratio.denominator);
  ScaledSignificand rounded{division.quotient, unit};
  if (division.remainderAgainstHalf > 0 || (division.remainderAgainstHalf == 0 && (rounded.significand & 1) != 0)) {
    if (rounded.significand == ~std::uint64_t{0}) {
      // Rounded up to 2^64: one more bit than the significand holds.
      rounded.significand = std::uint64_t{1} << 63;
      ++rounded.unit;
    } else {
      ++rounded.significand;
    }
  }
  return rounded;
}

ExtendedReading Assemble(const ScaledSignificand& rounded, bool negative) {
  if (rounded.significand == 0) return Zero(negative);
  ExtendedParts parts;
  parts.negative = negative;
  parts.significand = rounded.significand;
  if ((parts.significand >> 63) != 0) {
    const std::int64_t biased = rounded.unit + 63 + kExtendedExponentBias;
    if (biased >= kExtendedExponentMax) return Overflow();
    parts.biasedExponent = static_cast<std::uint16_t>(biased);
  }
  return {false, Compose(parts)};
}

}  // namespace decimal_reading

ExtendedReading DecimalToExtended(std::string_view digits, std::int64_t exponent10, bool negative) {
  using namespace decimal_reading;
  const DecimalValue significant = SignificantDigits(digits, exponent10);
  switch (MagnitudeByDecade(significant)) {
    case Magnitude::kZero: return Zero(negative);
    case Magnitude::kOverflow: return Overflow();
    case Magnitude::kWithinRange: break;
  }
  std::string storage;
  ExactRatio ratio = ExactRatioOf(DecisiveDigits(significant, storage));
  const std::int64_t exponent2 = BinaryExponent(ratio);
  if (exponent2 > kExtendedExponentBias) return Overflow();
  // The weight of the last significand bit: 64 bits for a normal value, a
  // fixed weight for a subnormal one.
  const std::int64_t unit = std::max<std::int64_t>(exponent2 - 63, kExtendedSubnormalUnit);
  return Assemble(RoundToUnit(std::move(ratio), unit), negative);
}

namespace {

// floor(significand × 2^twos × 5^fives) and where the rest lies against one half.
SmallQuotient ScaleExactly(std::uint64_t significand, int twos, int fives) {
  // Values from about 1e-10 to 1e38, which cover what the program writes from
  // the instrument's usual norms, need no more than 127 bits on either side.
  const int significandBits = std::bit_width(significand);
  if (fives >= 0 && fives <= 27 && twos <= 0 && twos > -127) {
    const WideUnsigned product = MultiplyWide(significand, kPowersOfFive[fives]);
    SmallQuotient result;
    if (twos == 0) {
      result.quotient = product.low;
      result.remainderAgainstHalf = -1;
      return result;
    }
    const int drop = -twos;
    result.quotient = ShiftRightWide(product, drop).low;
    if (!BitWide(product, drop - 1)) {
      result.remainderAgainstHalf = -1;
    } else {
      result.remainderAgainstHalf = AnyBitBelowWide(product, drop - 1) ? 1 : 0;
    }
    return result;
  }
  if (fives < 0 && fives >= -27 && significandBits + std::max(twos, 0) <= 127) {
    const int denominatorBits = std::bit_width(kPowersOfFive[-fives]) + std::max(-twos, 0);
    if (denominatorBits <= 64) {
      // The quotient fits in 64 bits, so the numerator's top half is below
      // the denominator and one wide division does.
      const WideUnsigned numerator = ShiftLeftWide({0, significand}, std::max(twos, 0));
      const std::uint64_t denominator = kPowersOfFive[-fives] << std::max(-twos, 0);
      const WideDivision division = DivideWide(numerator, denominator);
      SmallQuotient result;
      result.quotient = division.quotient;
      const std::uint64_t missing = denominator - division.remainder;  // to the next multiple
      result.remainderAgainstHalf =
          division.remainder < missing ? -1 : (division.remainder == missing ? 0 : 1);
      return result;
    }
  }
  BigUnsigned numerator(significand);
  if (fives >= 0 && twos <= 0) {
    // Small values: the denominator is a power of two.
    numerator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(fives));
    return DivideByPowerOfTwo(numerator, static_cast<std::size_t>(-twos));
  }
  BigUnsigned denominator(1);
  if (fives >= 0) {
    numerator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(fives));
  } else {
    denominator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-fives));
  }
  if (twos >= 0) {
    numerator.ShiftLeft(static_cast<std::size_t>(twos));
  } else {
    denominator.ShiftLeft(static_cast<std::size_t>(-twos));
  }
  return DivideToSmallQuotient(std::move(numerator), denominator);
}

}  // namespace

EighteenDigits RoundTo18Digits(std::uint64_t significand, int binaryExponent) {
  constexpr std::uint64_t kLow = 100000000000000000ull;    // 10^17
  constexpr std::uint64_t kHigh = 1000000000000000000ull;  // 10^18
  // 2^top <= value < 2^(top + 1), so the decimal exponent is floor(top ×
  // log10 2) + 1 or one more. 1292913986 / 2^32 gives that floor exactly for
  // every extended exponent: no multiple of log10 2 up to 16445 lies within
  // 1e-5 of an integer, and the constant errs by less than 1e-6 there.
  const std::int64_t top = binaryExponent + 63;
  int exponent = static_cast<int>((top * 1292913986) >> 32) + 1;
  // value / 10^(exponent - 18) = value × 2^(18 - exponent) × 5^(18 - exponent)
  SmallQuotient scaled = ScaleExactly(significand, binaryExponent + 18 - exponent, 18 - exponent);
  if (scaled.quotient >= kHigh) {
    ++exponent;
    scaled = ScaleExactly(significand, binaryExponent + 18 - exponent, 18 - exponent);
  }
  assert(scaled.quotient >= kLow && scaled.quotient < kHigh);

  std::uint64_t digits = static_cast<std::uint64_t>(scaled.quotient);
  if (scaled.remainderAgainstHalf > 0 || (scaled.remainderAgainstHalf == 0 && (digits & 1) != 0)) {
    ++digits;
  }
  if (digits == kHigh) {
    digits = kLow;
    ++exponent;
  }
  return {digits, exponent};
}

}  // namespace numbers

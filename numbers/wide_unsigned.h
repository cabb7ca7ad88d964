// Unsigned 128-bit values as two 64-bit halves, for the few exact steps of
// the number rules that outgrow one machine word. 32-bit targets (the
// Windows program is one) have no 128-bit integer type, and the digits
// written must be the same bit for bit on every target.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

namespace numbers {

struct WideUnsigned {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  friend bool operator==(const WideUnsigned&, const WideUnsigned&) = default;
  friend bool operator<(const WideUnsigned& a, const WideUnsigned& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

// The full product, from 32-bit halves so that no partial sum overflows.
inline WideUnsigned MultiplyWide(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
  const std::uint64_t aLow = a & kLow32, aHigh = a >> 32;
  const std::uint64_t bLow = b & kLow32, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (highLow & kLow32) + (lowHigh & kLow32);
  return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & kLow32)};
}

// For 0 <= bits < 128.
inline WideUnsigned ShiftLeftWide(WideUnsigned value, int bits) {
  if (bits == 0) return value;
  if (bits >= 64) return {value.low << (bits - 64), 0};
  return {(value.high << bits) | (value.low >> (64 - bits)), value.low << bits};
}

inline WideUnsigned ShiftRightWide(WideUnsigned value, int bits) {
  if (bits == 0) return value;
  if (bits >= 64) return {0, value.high >> (bits - 64)};
  return {value.high >> bits, (value.low >> bits) | (value.high << (64 - bits))};
}

inline bool AnyBitBelowWide(WideUnsigned value, int bits) {
  if (bits >= 64) return value.low != 0 || (bits > 64 && (value.high << (128 - bits)) != 0);
  return bits > 0 && (value.low << (64 - bits)) != 0;
}

inline bool BitWide(WideUnsigned value, int index) {
  return ((index >= 64 ? value.high >> (index - 64) : value.low >> index) & 1) != 0;
}

struct WideDivision {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
};

// numerator / divisor when the quotient fits in 64 bits (numerator.high <
// divisor): long division by 32-bit digits after normalising the divisor,
// each digit estimated from the divisor's top half and corrected at most
// twice (Knuth's algorithm D with two-digit operands).
inline WideDivision DivideWide(WideUnsigned numerator, std::uint64_t divisor) {
  assert(numerator.high < divisor);
  constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
  const int shift = std::countl_zero(divisor);
  const std::uint64_t d = divisor << shift;
  const WideUnsigned n = ShiftLeftWide(numerator, shift);
  const std::uint64_t dHigh = d >> 32, dLow = d & (kDigit - 1);
  const std::uint64_t nDigit1 = n.low >> 32, nDigit0 = n.low & (kDigit - 1);

  auto digit = [&](std::uint64_t top, std::uint64_t next) {
    std::uint64_t q = top / dHigh;
    std::uint64_t rest = top - q * dHigh;
    while (q >= kDigit || q * dLow > ((rest << 32) | next)) {
      --q;
      rest += dHigh;
      if (rest >= kDigit) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(n.high, nDigit1);
  const std::uint64_t middle = (n.high << 32) + nDigit1 - q1 * d;  // below d, modulo 2^64
  const std::uint64_t q0 = digit(middle, nDigit0);
  const std::uint64_t remainder = (middle << 32) + nDigit0 - q0 * d;
  return {(q1 << 32) | q0, remainder >> shift};
}

}  // namespace numbers

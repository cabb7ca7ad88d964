// Unsigned integers of any size, with just the operations the exact decimal
// conversions need. Decimal texts may carry thousands of digits and extended
// values reach 2^16384, so the conversions cannot work in machine words alone.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "numbers/wide_unsigned.h"

namespace numbers {

class BigUnsigned {
 public:
  BigUnsigned() = default;
  explicit BigUnsigned(std::uint64_t value);
  static BigUnsigned FromDecimalDigits(std::string_view digits);  // '0'..'9' only

  bool IsZero() const { return limbs_.empty(); }
  std::size_t BitLength() const;
  bool Bit(std::size_t index) const;
  bool AnyBitBelow(std::size_t index) const;
  WideUnsigned Low128BitsFrom(std::size_t index) const;  // (*this >> index) mod 2^128

  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend);
  void Multiply(std::uint64_t factor);
  void MultiplyByPowerOfFive(std::uint64_t exponent);
  void ShiftLeft(std::size_t bits);
  void ShiftRightOne();
  void Subtract(const BigUnsigned& smaller);  // *this must not be below it

  // Negative, zero or positive as a is below, equal to or above b.
  friend int Compare(const BigUnsigned& a, const BigUnsigned& b);

 private:
  void Trim();

  std::vector<std::uint32_t> limbs_;  // least significant first, no zero on top
};

// floor(numerator / denominator), and where the remainder lies against half
// the denominator (negative, zero or positive), which is all that rounding to
// nearest needs. The conversions only ever ask for quotients of 64 bits.
struct SmallQuotient {
  std::uint64_t quotient = 0;
  int remainderAgainstHalf = 0;
};
// The quotient must be below 2^64.
SmallQuotient DivideToSmallQuotient(BigUnsigned numerator, const BigUnsigned& denominator);
// For a denominator 2^exponent, by picking bits; the quotient must be below 2^64.
SmallQuotient DivideByPowerOfTwo(const BigUnsigned& numerator, std::size_t exponent);

}  // namespace numbers

/*
 * Unsigned integers of any size, kept as 32-bit limbs with the least significant first and no zero
 * limb on top, so zero is the empty vector. The mutating methods keep that rule through Trim, or
 * by returning early on zero, and BitLength and Compare rely on it. A value is built from decimal
 * digits or a 64-bit word, grown by small factors, powers of five and shifts, and then reduced by
 * one of the two divisions to a 64-bit quotient and the remainder's place against half the
 * divisor.
 */
#include "numbers/number_bigint.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace numbers {

BigUnsigned::BigUnsigned(std::uint64_t value) {
  while (value != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(value));
    value >>= 32;
  }
}

BigUnsigned BigUnsigned::FromDecimalDigits(std::string_view digits) {
  BigUnsigned result;
  result.limbs_.reserve(digits.size() / 9 + 1);
  std::size_t pos = 0;
  while (pos < digits.size()) {
    // Nine digits at a time keep the factor within one limb.
    std::uint32_t chunk = 0;
    std::uint32_t scale = 1;
    for (int i = 0; i < 9 && pos < digits.size(); ++i, ++pos) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[pos] - '0');
      scale *= 10;
    }
    // Each chunk appends its digits as result × 10^count + chunk, so a short last chunk scales by
    // less: "1234567890" is 123456789 × 10^9, then × 10 + 0. Leading zeros leave the value empty.
    result.MultiplyAdd(scale, chunk);
  }
  return result;
}

std::size_t BigUnsigned::BitLength() const {
  if (limbs_.empty()) return 0;
  // Only correct because the top limb is never zero.
  return (limbs_.size() - 1) * 32 + static_cast<std::size_t>(std::bit_width(limbs_.back()));
}

bool BigUnsigned::Bit(std::size_t index) const {
  return index / 32 < limbs_.size() && ((limbs_[index / 32] >> (index % 32)) & 1) != 0;
}

bool BigUnsigned::AnyBitBelow(std::size_t index) const {
  const std::size_t whole = std::min(index / 32, limbs_.size());
  for (std::size_t i = 0; i < whole; ++i) {
    if (limbs_[i] != 0) return true;
  }
  // With every limb already scanned, or a limb-aligned index, there is no partial limb left to
  // test.
  if (whole == limbs_.size() || index % 32 == 0) return false;
  return (limbs_[whole] & ((std::uint32_t{1} << (index % 32)) - 1)) != 0;
}

WideUnsigned BigUnsigned::Low128BitsFrom(std::size_t index) const {
  auto limb = [this](std::size_t i) -> std::uint64_t { return i < limbs_.size() ? limbs_[i] : 0u; };
  const std::size_t first = index / 32;
  const int part = static_cast<int>(index % 32);
  const WideUnsigned low{limb(first + 2) | limb(first + 3) << 32, limb(first) | limb(first + 1) << 32};
  if (part == 0) return low;
  const WideUnsigned shifted = ShiftRightWide(low, part);
  // The top `part` bits of the window come from the fifth limb; bits past the value read as zero.
  return {shifted.high | limb(first + 4) << (64 - part), shifted.low};
}

void BigUnsigned::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (auto& limb : limbs_) {
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  // A factor of 0 leaves zero limbs that Trim removes.
  Trim();
}

void BigUnsigned::Multiply(std::uint64_t factor) {
  // limb × factor + carry stays below 2^96, so the carry keeps within 64 bits;
  // the factor is taken in two 32-bit halves to get there without a wider type.
  constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
  const std::uint64_t factorLow = factor & kLow32, factorHigh = factor >> 32;
  std::uint64_t carry = 0;
  for (auto& limb : limbs_) {
    const std::uint64_t low = limb * factorLow;
    const std::uint64_t high = limb * factorHigh;
    const std::uint64_t sum = (low & kLow32) + (carry & kLow32);
    limb = static_cast<std::uint32_t>(sum);
    carry = high + (low >> 32) + (carry >> 32) + (sum >> 32);
  }
  for (; carry != 0; carry >>= 32) limbs_.push_back(static_cast<std::uint32_t>(carry));
  Trim();
}

void BigUnsigned::MultiplyByPowerOfFive(std::uint64_t exponent) {
  constexpr std::uint32_t kFiveToThe13 = 1220703125;  // the largest power of 5 in one limb
  if (IsZero()) return;
  limbs_.reserve(limbs_.size() + static_cast<std::size_t>(exponent * 2322 / 100000) + 2);
  // 5^13 is the largest power of five under 2^32, so exponent 30 takes two such steps and then 5^4
  // = 625. The reserve only sizes capacity.
  for (; exponent >= 13; exponent -= 13) MultiplyAdd(kFiveToThe13, 0);
  std::uint32_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  if (rest != 1) MultiplyAdd(rest, 0);
}

void BigUnsigned::ShiftLeft(std::size_t bits) {
  // Inserting low zero limbs into an empty value would leave zeros on top, breaking the limb rule.
  if (IsZero() || bits == 0) return;
  const std::size_t whole = bits / 32;
  const unsigned part = static_cast<unsigned>(bits % 32);
  if (part != 0) {
    std::uint32_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - part);
      limb = (limb << part) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  // Whole limbs go in last: 40 bits shifts each limb by 8, then adds one zero limb.
  limbs_.insert(limbs_.begin(), whole, 0u);
}

void BigUnsigned::ShiftRightOne() {
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0u;
    limbs_[i] = (limbs_[i] >> 1) | high;
  }
  // The top limb may drop to zero, as 1 does.
  Trim();
}

void BigUnsigned::Subtract(const BigUnsigned& smaller) {
  assert(Compare(*this, smaller) >= 0);
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::int64_t difference = static_cast<std::int64_t>(limbs_[i]) - borrow -
                              (i < smaller.limbs_.size() ? smaller.limbs_[i] : 0);
    borrow = difference < 0 ? 1 : 0;
    if (difference < 0) difference += std::int64_t{1} << 32;
    limbs_[i] = static_cast<std::uint32_t>(difference);
  }
  Trim();
}

int Compare(const BigUnsigned& a, const BigUnsigned& b) {
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  }
  return 0;
}

void BigUnsigned::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

SmallQuotient DivideToSmallQuotient(BigUnsigned numerator, const BigUnsigned& denominator) {
  assert(!denominator.IsZero());
  // The bound keeps numerator >> drop within 128 bits and so within the window read below.
  assert(numerator.BitLength() <= denominator.BitLength() + 64);
  SmallQuotient result;
  if (Compare(numerator, denominator) >= 0) {
    // The top 64 bits of the denominator (rounded up) give a quotient at most
    // three below the true one; the subtractions after it make up the rest.
    const std::size_t denominatorBits = denominator.BitLength();
    // With drop > 0 the denominator's top 64 bits have their top bit set.
    const std::size_t drop = denominatorBits > 64 ? denominatorBits - 64 : 0;
    const WideUnsigned numeratorTop = numerator.Low128BitsFrom(drop);
    const std::uint64_t denominatorTop = denominator.Low128BitsFrom(drop).low;
    std::uint64_t estimate = 0;
    if (drop == 0) {
      estimate = DivideWide(numeratorTop, denominatorTop).quotient;
    } else if (denominatorTop == ~std::uint64_t{0}) {
      estimate = numeratorTop.high;  // divided by 2^64
    } else {
      // Adding one to the divisor makes the estimate never exceed the true quotient, so the
      // subtraction below cannot go negative; an all-ones top would wrap to zero, hence the branch
      // above.
      estimate = DivideWide(numeratorTop, denominatorTop + 1).quotient;
    }
    BigUnsigned product = denominator;
    product.Multiply(estimate);
    numerator.Subtract(product);
    result.quotient = estimate;
    // Each pass moves the remainder down by one denominator until it lies below it.
    for (int step = 0; step < 4 && Compare(numerator, denominator) >= 0; ++step) {
      numerator.Subtract(denominator);
      ++result.quotient;
    }
    assert(Compare(numerator, denominator) < 0);
  }
  // Comparing 2r with d avoids halving: for 7 / 2, r = 1 and 2r = 2 equals d, a tie.
  numerator.ShiftLeft(1);
  result.remainderAgainstHalf = Compare(numerator, denominator);
  return result;
}

SmallQuotient DivideByPowerOfTwo(const BigUnsigned& numerator, std::size_t exponent) {
  assert(numerator.BitLength() <= exponent + 64);
  SmallQuotient result;
  // The quotient is the bits from `exponent` upward, read from the top: 13 / 4 gives 3.
  for (std::size_t index = numerator.BitLength(); index-- > exponent;) {
    result.quotient = (result.quotient << 1) | (numerator.Bit(index) ? 1u : 0u);
  }
  // Bit exponent−1 is the half bit; if set, any lower bit puts the remainder above half, else it
  // is a tie, as for 14 / 4. With exponent 0 the remainder is zero, below half.
  if (exponent == 0 || !numerator.Bit(exponent - 1)) {
    result.remainderAgainstHalf = -1;
  } else {
    result.remainderAgainstHalf = numerator.AnyBitBelow(exponent - 1) ? 1 : 0;
  }
  return result;
}

}  // namespace numbers

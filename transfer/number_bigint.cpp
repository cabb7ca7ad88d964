#include "transfer/number_bigint.h"

#include <bit>
#include <cassert>

namespace transfer {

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
    result.MultiplyAdd(scale, chunk);
  }
  return result;
}

std::size_t BigUnsigned::BitLength() const {
  if (limbs_.empty()) return 0;
  return (limbs_.size() - 1) * 32 + static_cast<std::size_t>(std::bit_width(limbs_.back()));
}

void BigUnsigned::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (auto& limb : limbs_) {
    const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  Trim();
}

void BigUnsigned::MultiplyByPowerOfFive(std::uint64_t exponent) {
  constexpr std::uint32_t kFiveToThe13 = 1220703125;  // the largest power of 5 in one limb
  if (IsZero()) return;
  limbs_.reserve(limbs_.size() + static_cast<std::size_t>(exponent * 2322 / 100000) + 2);
  for (; exponent >= 13; exponent -= 13) MultiplyAdd(kFiveToThe13, 0);
  std::uint32_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  if (rest != 1) MultiplyAdd(rest, 0);
}

void BigUnsigned::ShiftLeft(std::size_t bits) {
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
  limbs_.insert(limbs_.begin(), whole, 0u);
}

void BigUnsigned::ShiftRightOne() {
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0u;
    limbs_[i] = (limbs_[i] >> 1) | high;
  }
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

SmallQuotient DivideToSmallQuotient(BigUnsigned numerator, BigUnsigned denominator) {
  assert(!denominator.IsZero());
  SmallQuotient result;
  // Binary long division: the quotient has few bits, however long the
  // operands are, so one compare and subtract per quotient bit is cheap.
  const std::size_t numeratorBits = numerator.BitLength();
  const std::size_t denominatorBits = denominator.BitLength();
  if (numeratorBits >= denominatorBits) {
    const std::size_t shift = numeratorBits - denominatorBits;
    assert(shift < 127);
    BigUnsigned divisor = denominator;
    divisor.ShiftLeft(shift);
    for (std::size_t step = 0; step <= shift; ++step) {
      result.quotient <<= 1;
      if (Compare(numerator, divisor) >= 0) {
        numerator.Subtract(divisor);
        result.quotient |= 1;
      }
      if (step < shift) divisor.ShiftRightOne();
    }
  }
  numerator.ShiftLeft(1);
  result.remainderAgainstHalf = Compare(numerator, denominator);
  return result;
}

}  // namespace transfer

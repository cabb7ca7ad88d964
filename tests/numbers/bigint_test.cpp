// The division behind both exact conversions, on operands built so that the
// quotient and remainder are known: numerator = q × denominator + r.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/number_bigint.h"

namespace numbers {
namespace {

// Gives 2^bits − 1: one shifted left by bits, then one taken off; for bits = 4 that is 16 − 1 =
// 15, four one bits.
BigUnsigned AllOnes(std::size_t bits) {
  BigUnsigned value(1);
  value.ShiftLeft(bits);
  value.Subtract(BigUnsigned(1));
  return value;
}

// The operand is taken by value, so the caller's number is left as it was and calls can be nested,
// as in Minus(Times(...), 1).
BigUnsigned Times(BigUnsigned value, std::uint64_t factor) {
  value.Multiply(factor);
  return value;
}

BigUnsigned Minus(BigUnsigned value, std::uint64_t amount) {
  value.Subtract(BigUnsigned(amount));
  return value;
}

struct DivisionCase {
  std::string name;
  BigUnsigned numerator;
  BigUnsigned denominator;
  std::uint64_t quotient;
  // -1, 0 or 1 as the remainder is below, equal to or above half the denominator: 3/7 leaves 3 <
  // 3.5 (-1), 104/7 is 14 rest 6 (1), 15/10 is 1 rest 5 (0); an exact division counts as below.
  int remainderAgainstHalf;
};

TEST(BigUnsignedDivision, FindsQuotientAndRemainderSide) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  const BigUnsigned fivePower = [] {
    BigUnsigned five(1);
    five.MultiplyByPowerOfFive(700);
    return five;
  }();
  // Each numerator kMax × d − 1 equals (kMax − 1) × d + (d − 1), so the quotient is kMax − 1 and
  // the remainder one short of d, well above half.
  std::vector<DivisionCase> cases = {
      {"below the denominator", BigUnsigned(3), BigUnsigned(7), 0, -1},
      {"small, remainder above half", BigUnsigned(104), BigUnsigned(7), 14, 1},
      {"small, exact", BigUnsigned(98), BigUnsigned(7), 14, -1},
      {"small, exactly half", BigUnsigned(15), BigUnsigned(10), 1, 0},
      // A denominator whose top 64 bits are all ones: the quotient read from
      // them alone would come out one too high.
      {"all ones, largest quotient, largest remainder", Minus(Times(AllOnes(200), kMax), 1), AllOnes(200),
       kMax - 1, 1},
      {"all ones, largest quotient, exact", Times(AllOnes(200), kMax), AllOnes(200), kMax, -1},
      {"all ones, 96 bits", Minus(Times(AllOnes(96), kMax), 1), AllOnes(96), kMax - 1, 1},
      {"all ones, 65 bits", Minus(Times(AllOnes(65), kMax), 1), AllOnes(65), kMax - 1, 1},
      {"all ones, 64 bits", Minus(Times(AllOnes(64), kMax), 1), AllOnes(64), kMax - 1, 1},
      {"power of five", Times(fivePower, 123456789), fivePower, 123456789, -1},
      {"power of five, big quotient", Times(fivePower, kMax - 5), fivePower, kMax - 5, -1},
  };
  {
    // (2q + 1) × d / 2 with d even: exactly half a denominator left over.
    BigUnsigned denominator = AllOnes(300);
    // Doubling keeps the denominator even, so halving the product below loses no bit: (2q + 1) × d
    // / 2 = q × d + d / 2.
    denominator.ShiftLeft(1);
    BigUnsigned numerator = Times(denominator, 2 * 1000000007ull + 1);
    numerator.ShiftRightOne();
    cases.push_back({"exactly half, big", numerator, denominator, 1000000007, 0});
  }
  {
    // kMax × fivePower − 1 splits as (kMax − 1) × fivePower + (fivePower − 1): the largest
    // remainder possible, with the quotient one below kMax.
    BigUnsigned numerator = Times(fivePower, kMax);
    numerator.Subtract(BigUnsigned(1));
    cases.push_back({"power of five, remainder just below", numerator, fivePower, kMax - 1, 1});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The quotient comes back as one 64-bit word, beside the side of half on which the remainder
    // falls.
    const SmallQuotient got = DivideToSmallQuotient(c.numerator, c.denominator);
    EXPECT_EQ(got.quotient, c.quotient);
    EXPECT_EQ(got.remainderAgainstHalf, c.remainderAgainstHalf);
  }
}

TEST(BigUnsignedDivision, DividesByPowersOfTwo) {
  // Each case divides by 2^exponent: the quotient is the bits from exponent up, and the remainder
  // is weighed against 2^(exponent − 1); for (0xABCD << 40) | (1 << 39) over 2^40 that remainder
  // is exactly half.
  const struct {
    std::string name;
    BigUnsigned numerator;
    std::size_t exponent;
    std::uint64_t quotient;
    int remainderAgainstHalf;
  } cases[] = {
      {"no remainder", BigUnsigned(0xABCDull << 40), 40, 0xABCD, -1},
      {"exactly half", BigUnsigned((0xABCDull << 40) | (1ull << 39)), 40, 0xABCD, 0},
      {"half and the lowest bit", BigUnsigned((0xABCDull << 40) | (1ull << 39) | 1), 40, 0xABCD, 1},
      {"just below half", BigUnsigned((0xABCDull << 40) | ((1ull << 39) - 1)), 40, 0xABCD, -1},
      {"by one", BigUnsigned(12345), 0, 12345, -1},
      // 0x2469 = 2 × 0x1234 + 1: the half bit sits in the fourth limb.
      {"exactly half, zero limbs below", [] {
         // 0x2469 = 2 × 0x1234 + 1, so over 2^101 the quotient is 0x1234 and the remainder exactly
         // 2^100, half of 2^101, with every bit below it zero.
         BigUnsigned n(0x2469);
         n.ShiftLeft(100);
         return n;
       }(),
       101, 0x1234, 0},
      {"half and a bit three limbs below", [] {
         BigUnsigned n(0x2469);
         n.ShiftLeft(100);
         // With both arguments 1 this adds one at the lowest bit, lifting the remainder just above
         // half.
         n.MultiplyAdd(1, 1);
         return n;
       }(),
       101, 0x1234, 1},
      {"widest quotient", AllOnes(264), 200, ~0ull, 1},
      {"wide quotient, limbs not aligned", AllOnes(250), 190, (1ull << 60) - 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SmallQuotient got = DivideByPowerOfTwo(c.numerator, c.exponent);
    EXPECT_EQ(got.quotient, c.quotient);
    EXPECT_EQ(got.remainderAgainstHalf, c.remainderAgainstHalf);
  }
}

}  // namespace
}  // namespace numbers

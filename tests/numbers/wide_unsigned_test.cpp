// The two-halves arithmetic that stands in for a 128-bit integer type: the
// division is checked against the product it must undo, the product against
// values worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "numbers/wide_unsigned.h"

namespace numbers {
namespace {

constexpr std::uint64_t kMax = ~std::uint64_t{0};

WideUnsigned Plus(WideUnsigned value, std::uint64_t amount) {
  value.low += amount;
  if (value.low < amount) ++value.high;
  return value;
}

TEST(WideUnsigned, MultipliesIntoBothHalves) {
  const struct {
    std::uint64_t a, b;
    WideUnsigned product;
  } cases[] = {
      {0, kMax, {0, 0}},
      {kMax, 1, {0, kMax}},
      {kMax, kMax, {kMax - 1, 1}},                             // 2^128 - 2^65 + 1
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},  // carried out of the low half
      {0xFFFFFFFFu, 0xFFFFFFFFu, {0, 0xFFFFFFFE00000001u}},      // the middle sums at their largest
      {0x123456789ABCDEF0u, 0x0FEDCBA987654321u, {0x0121FA00AD77D742u, 0x2236D88FE5618CF0u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " × " << c.b);
    const WideUnsigned got = MultiplyWide(c.a, c.b);
    EXPECT_EQ(got.high, c.product.high);
    EXPECT_EQ(got.low, c.product.low);
  }
}

// n = q × d + r with r < d, so DivideWide(n, d) must give back q and r.
void ExpectDivisionUndoesProduct(std::uint64_t q, std::uint64_t d, std::uint64_t r) {
  SCOPED_TRACE(testing::Message() << std::hex << "q " << q << " d " << d << " r " << r);
  const WideDivision got = DivideWide(Plus(MultiplyWide(q, d), r), d);
  EXPECT_EQ(got.quotient, q);
  EXPECT_EQ(got.remainder, r);
}

TEST(WideUnsigned, DivisionUndoesTheProduct) {
  // The corners of the digit estimates: divisors already normalised or with
  // one bit, all-ones halves, the largest quotient and remainder.
  const std::uint64_t edges[][3] = {
      {0, 1, 0},
      {kMax, 1, 0},
      {kMax, kMax, kMax - 1},
      {kMax, std::uint64_t{1} << 63, (std::uint64_t{1} << 63) - 1},
      {kMax, 3, 2},
      {0x80000000FFFFFFFFu, 0x80000000FFFFFFFFu, 7},
      {0xFFFFFFFF00000000u, 0x00000001FFFFFFFFu, 0x00000001FFFFFFFEu},
      {1, kMax, kMax - 1},
      {0x0000000100000000u, 0xFFFFFFFF00000001u, 0},
      {123456789, 1220703125, 1220703124},
  };
  for (const auto& e : edges) ExpectDivisionUndoesProduct(e[0], e[1], e[2]);

  std::mt19937_64 random(2081);
  for (int i = 0; i < 20000; ++i) {
    // Divisors of every width, so that every normalising shift is taken.
    const std::uint64_t d = (random() >> (i % 64)) | 1;
    const std::uint64_t q = random() >> (random() % 64);
    ExpectDivisionUndoesProduct(q, d, random() % d);
  }
}

TEST(WideUnsigned, ShiftsAndBitsAcrossTheHalves) {
  const WideUnsigned value{0x8000000000000001u, 0x8000000000000001u};
  EXPECT_EQ(ShiftRightWide(value, 0), value);
  EXPECT_EQ(ShiftRightWide(value, 1), (WideUnsigned{0x4000000000000000u, 0xC000000000000000u}));
  EXPECT_EQ(ShiftRightWide(value, 64), (WideUnsigned{0, 0x8000000000000001u}));
  EXPECT_EQ(ShiftRightWide(value, 127), (WideUnsigned{0, 1}));
  EXPECT_EQ(ShiftLeftWide(value, 1), (WideUnsigned{3, 2}));
  EXPECT_EQ(ShiftLeftWide(value, 64), (WideUnsigned{0x8000000000000001u, 0}));
  EXPECT_EQ(ShiftLeftWide(value, 127), (WideUnsigned{0x8000000000000000u, 0}));

  EXPECT_TRUE(BitWide(value, 0));
  EXPECT_FALSE(BitWide(value, 1));
  EXPECT_TRUE(BitWide(value, 64));
  EXPECT_TRUE(BitWide(value, 127));
  EXPECT_FALSE(AnyBitBelowWide(value, 0));
  EXPECT_TRUE(AnyBitBelowWide(value, 1));
  const WideUnsigned highOnly{0x10, 0};
  EXPECT_FALSE(AnyBitBelowWide(highOnly, 64));
  EXPECT_FALSE(AnyBitBelowWide(highOnly, 68));
  EXPECT_TRUE(AnyBitBelowWide(highOnly, 69));
  EXPECT_TRUE(AnyBitBelowWide(WideUnsigned{0, 1}, 64));
  EXPECT_TRUE(AnyBitBelowWide(WideUnsigned{0, 1}, 100));
}

}  // namespace
}  // namespace numbers

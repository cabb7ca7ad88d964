// The writer's exact digits against glibc's printf (exact for long double),
// and the round trip that the export files rely on: a written value reads
// back to a value that is written the same.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "number_test_support.h"
#include "numbers/extended_decimal.h"
#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

// printf's 18 significant digits of |value|, as digits and decimal exponent.
EighteenDigits ReferenceDigits(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17Le", std::fabs(value));
  // "d.ddddddddddddddddde±x": the mark itself is skipped, whatever it is.
  EighteenDigits reference;
  reference.digits = static_cast<std::uint64_t>(text[0] - '0');
  const char* p = text + 2;
  for (int i = 0; i < 17; ++i) reference.digits = reference.digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
  reference.exponent = std::atoi(p + 1) + 1;
  return reference;
}

void CheckAgainstPrintf(long double value) {
  int exponent = 0;
  const long double fraction = std::frexp(value, &exponent);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(std::fabs(fraction), 64));
  const EighteenDigits got = RoundTo18Digits(significand, exponent - 64);
  const EighteenDigits want = ReferenceDigits(value);
  EXPECT_EQ(got.digits, want.digits) << "for " << significand << " × 2^" << exponent - 64;
  EXPECT_EQ(got.exponent, want.exponent) << "for " << significand << " × 2^" << exponent - 64;
}

TEST(WriterDigits, MatchPrintfAtTheEdges) {
  const long double values[] = {
      LDBL_MIN, LDBL_MAX, 1.0L, 0x1.fffffffffffffffep0L, 1E18L, 999999999999999999.0L, 999999999999999999.5L,
      // 18 digits exactly halfway: the even neighbour is taken.
      1000000000000000005.0L, 1000000000000000015.0L, 10000000000000000050.0L, 10000000000000000150.0L,
      18446744073709551615.0L, 1E20L, 3E20L, 1E30L, 0x1p100L, 1E-6L, 0.1L, 0.3L,
      9.99999999999999999L, 1E4932L, 1E-4931L,
  };
  for (const long double value : values) CheckAgainstPrintf(value);
}

TEST(WriterDigits, MatchPrintfOverTheWholeRange) {
  std::mt19937_64 random(2081);
  std::uniform_int_distribution<int> wholeRange(LDBL_MIN_EXP, LDBL_MAX_EXP);
  std::uniform_int_distribution<int> programRange(-60, 130);  // about 1e-18 to 1e39
  for (int i = 0; i < 40000; ++i) {
    const std::uint64_t bits = random() | (std::uint64_t{1} << 63);
    const int binaryExponent = i % 20 == 0 ? wholeRange(random) : programRange(random);
    CheckAgainstPrintf(number_test::FromParts(bits, binaryExponent - 64));
    if (::testing::Test::HasFailure()) break;
  }
}

// Scaled values as the program forms them: a sample difference times a norm.
TEST(WriterDigits, MatchPrintfOnScaledValues) {
  const double norms[] = {5.0e-3, 1.0e-6, 2.0e-2, 1.0e-9, 7.5e-5, 0.1, 3.3e-7};
  for (const double norm : norms) {
    for (int difference = -4096; difference <= 4096; difference += 7) {
      if (difference != 0) CheckAgainstPrintf(static_cast<long double>(difference) * norm);
    }
  }
}

TEST(FormatGeneralNumber, ReadsBackToTheSameText) {
  std::mt19937_64 random(20810);
  std::uniform_int_distribution<int> doubleRange(-1074, 1024);
  std::uniform_int_distribution<int> programRange(-60, 30);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random() | (std::uint64_t{1} << 63);
    const int binaryExponent = i % 4 == 0 ? doubleRange(random) : programRange(random);
    long double value = number_test::FromParts(bits, binaryExponent - 64);
    if (i % 2 == 1) value = -value;
    if (i % 8 == 3) value = static_cast<double>(value);
    for (const char mark : {'.', ','}) {
      const std::string text = FormatGeneralNumber(value, mark);
      SCOPED_TRACE(text);
      try {
        const long double back = ParseDecimalText(text, mark);
        EXPECT_EQ(FormatGeneralNumber(back, mark), text);
        // The 15 digits are within a few units of the 15th digit of the value.
        EXPECT_LE(std::fabs(back - value), std::fabs(value) * 6e-15L);
      } catch (const ConversionError& error) {
        ADD_FAILURE() << error.what();
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace numbers

// ParseDecimalText against exact references: texts that lie exactly halfway
// between two neighbouring extended values (and a hair either side), and
// glibc's strtold on many random texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>

#include "number_test_support.h"
#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

using number_test::DecimalText;
using number_test::SameExtended;

// Reads a text that the program must accept, or reports what it said.
::testing::AssertionResult ReadsAs(const std::string& text, long double expected) {
  try {
    const long double value = ParseDecimalText(text, '.');
    if (SameExtended(value, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "read as " << static_cast<double>(value) << " not "
                                         << static_cast<double>(expected);
  } catch (const ConversionError& error) {
    return ::testing::AssertionFailure() << error.what();
  }
}

// The neighbours `lower` and the next extended value up, and the three texts
// around the point halfway between them.
void CheckHalfwayAbove(long double lower, int nudgePlaces) {
  // lower = significand × 2^unit, unit being the weight of its last bit.
  int exponent = 0;
  std::frexp(lower, &exponent);
  const int unit = lower == 0 ? LDBL_MIN_EXP - 64 : std::max(exponent - 64, LDBL_MIN_EXP - 64);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(lower, -unit));
  const long double upper = std::nextafter(lower, static_cast<long double>(INFINITY));
  const DecimalText halfway =
      number_test::ExactBinaryValue(significand >> 63, (significand << 1) | 1, unit - 1);

  SCOPED_TRACE("halfway above significand " + std::to_string(significand) + " × 2^" + std::to_string(unit));
  const std::string below = halfway.NudgedDown(nudgePlaces).Plain();
  const std::string exact = halfway.Plain();
  const std::string above = halfway.NudgedUp(nudgePlaces).Plain();
  EXPECT_TRUE(ReadsAs(below, lower));
  const bool tieGoesUp = significand % 2 == 1;
  if (std::isinf(upper)) {
    EXPECT_THROW(ParseDecimalText(above, '.'), ConversionError);
    EXPECT_THROW(ParseDecimalText(exact, '.'), ConversionError);
  } else {
    EXPECT_TRUE(ReadsAs(above, upper));
    EXPECT_TRUE(ReadsAs(exact, tieGoesUp ? upper : lower));
  }
}

TEST(ParseDecimalTextExactly, RoundsAtTheEdgesOfTheRange) {
  const long double pairs[] = {
      0.0L,                                     // 0 and the smallest subnormal
      LDBL_TRUE_MIN,                            // 1 and 2 units: the tie goes up to the even one
      std::nextafter(LDBL_MIN, 0.0L),           // the largest subnormal and the smallest normal
      LDBL_MIN,
      std::nextafter(1.0L, 0.0L),               // below a power of two the step is half as wide
      1.0L,
      std::nextafter(1.0L, 2.0L),
      18446744073709551615.0L,                  // 2^64 - 1: the tie is at 2^64 - 0.5
      18446744073709551616.0L,                  // 2^64: the tie is at the integer 2^64 + 1
      1.0E30L,
      std::nextafter(LDBL_MAX, 0.0L),
      LDBL_MAX,                                 // the tie and above overflow
      9.9E999L,
      1.0E-6L,
      5.0E-3L,
  };
  for (const long double lower : pairs) {
    CheckHalfwayAbove(lower, 3);
    CheckHalfwayAbove(lower, 40);
  }
}

TEST(ParseDecimalTextExactly, DecidesTiesBeyondTheDigitsThatCanMatter) {
  // Halfway between the two smallest subnormals is 1.5 × 2^-16445, whose
  // exact decimal has 11 500 significant digits. A text that goes on past
  // them with one more nonzero digit, far out, must still round up.
  CheckHalfwayAbove(LDBL_TRUE_MIN, 300);
  CheckHalfwayAbove(std::nextafter(LDBL_MIN, 0.0L), 500);
}

TEST(ParseDecimalTextExactly, RoundsHalfwayTextsOverTheWholeRange) {
  std::mt19937_64 random(20812081);
  std::uniform_int_distribution<int> wholeRange(LDBL_MIN_EXP - 1, LDBL_MAX_EXP);
  std::uniform_int_distribution<int> programRange(-45, 25);  // about 1e-13 to 1e7
  for (int i = 0; i < 3000; ++i) {
    const int binaryExponent = i < 150 ? wholeRange(random) : programRange(random);
    const std::uint64_t bits = random() | (std::uint64_t{1} << 63);
    const long double lower = number_test::FromParts(bits, binaryExponent - 64);
    CheckHalfwayAbove(i % 2 == 0 ? lower : std::nextafter(lower, 0.0L), 1 + i % 7);
    if (::testing::Test::HasFailure()) break;
  }
}

// Random texts of the program's syntax, read by the program and by strtold.
std::string RandomText(std::mt19937_64& random) {
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::string text;
  if (below(3) == 0) text += below(2) == 0 ? "-" : "+";
  const int longMantissa = below(10) == 0 ? 60 : 22;
  const int integerDigits = below(longMantissa);
  for (int i = 0; i < integerDigits; ++i) text += static_cast<char>('0' + below(10));
  if (integerDigits == 0 || below(2) == 0) {
    text += '.';
    const int fractionDigits = below(longMantissa) + (integerDigits == 0 ? 1 : 0);
    for (int i = 0; i < fractionDigits; ++i) text += static_cast<char>('0' + below(10));
  }
  if (below(4) != 0) {
    int exponent = below(999) - 499;
    switch (below(6)) {
      case 0: exponent = 4900 + below(60); break;    // about the largest values
      case 1: exponent = -4930 - below(60); break;   // about the subnormals
      default: break;
    }
    text += below(2) == 0 ? 'E' : 'e';
    if (exponent < 0) {
      text += '-';
    } else if (below(2) == 0) {
      text += '+';
    }
    text += std::to_string(std::abs(exponent));
  }
  return text;
}

TEST(ParseDecimalTextExactly, AgreesWithStrtoldOnRandomTexts) {
  std::mt19937_64 random(2081);
  int overflows = 0;
  for (int i = 0; i < 60000; ++i) {
    const std::string text = RandomText(random);
    bool outOfRange = false;
    const long double expected = number_test::CStrtold(text, &outOfRange);
    std::string withComma = text;
    std::replace(withComma.begin(), withComma.end(), '.', ',');
    SCOPED_TRACE("text '" + text + "'");
    if (outOfRange) {
      ++overflows;
      EXPECT_THROW(ParseDecimalText(text, '.'), ConversionError);
      EXPECT_THROW(ParseDecimalText(withComma, ','), ConversionError);
    } else {
      EXPECT_TRUE(ReadsAs(text, expected));
      try {
        EXPECT_TRUE(SameExtended(ParseDecimalText(withComma, ','), expected));
      } catch (const ConversionError& error) {
        ADD_FAILURE() << error.what();
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  // The texts must reach past the range too, or that branch went untested.
  EXPECT_GT(overflows, 100);
}

}  // namespace
}  // namespace numbers

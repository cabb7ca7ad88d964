/*
 * Checks ParseDecimalText, which reads a decimal text with a given decimal mark into a long double
 * or throws ConversionError. Accepted texts are compared through SameExtended with the compiler's
 * reading of the same literal. Rejected ones must throw with a French message quoting the text up
 * to its first NUL. The cases cover leading and trailing spaces, optional signs and exponent
 * parts, the sign of zero, the cap on exponent digits, the edges of the extended range and the
 * process-wide DecimalMark used when no mark is passed.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "number_test_support.h"
#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

using namespace std::string_literals;
using number_test::SameExtended;

struct DecimalCase {
  std::string text;
  char mark;
  long double expected;  // the compiler's own reading of the literal
};

// A mark with no digits on either side reads as zero, and an E or an E and sign with no digits
// after it counts as no exponent, so '1E-' is 1 and '.E5' is 0.
TEST(ParseDecimalText, ReadsTheNormFieldsAndOtherValidTexts) {
  const DecimalCase cases[] = {
      {" 2.5E+0", '.', 2.5L},
      {"-.5", '.', -0.5L},
      {"5.", '.', 5.0L},
      {"1E", '.', 1.0L},
      {"1E-", '.', 1.0L},
      {"1e+", '.', 1.0L},
      {"7", '.', 7.0L},
      {".", '.', 0.0L},
      {",", ',', 0.0L},
      {".E5", '.', 0.0L},
      {"2,5E+00", ',', 2.5L},
      {"-2,5", ',', -2.5L},
      {"1.0E-06", '.', 1.0E-06L},
      {"1,0E-06", ',', 1.0E-06L},
      {"5.0E-03", '.', 5.0E-03L},
      {"2.0E+03", '.', 2000.0L},
      {"2.0E-03", '.', 0.002L},
      {"-9.9E+99", '.', -9.9E99L},
      {"  -1.5e-2   ", '.', -0.015L},
      {"+000123.4500", '.', 123.45L},
      {"0.1", '.', 0.1L},
      {"0,1", ',', 0.1L},
      {"3.14159265358979323846264338327950288", '.', 3.14159265358979323846264338327950288L},
      {"0.1234567890123454996", '.', 0.1234567890123454996L},
      {"18446744073709551615", '.', 18446744073709551615.0L},
      {"18446744073709551617", '.', 18446744073709551617.0L},
      // A NUL ends the text: what follows is never looked at.
      {"2.5\0garbage"s, '.', 2.5L},
      {"1.0E-06\0"s, '.', 1.0E-06L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' with mark '" + c.mark + "'");
    const long double value = ParseDecimalText(c.text, c.mark);
    EXPECT_TRUE(SameExtended(value, c.expected)) << static_cast<double>(value);
  }
}

// Zero keeps its sign whether written as digits, as a lone mark, or reached by underflow: -1E-4999
// lies far below the smallest subnormal yet still reads as -0.
TEST(ParseDecimalText, KeepsTheSignOfZero) {
  EXPECT_TRUE(std::signbit(ParseDecimalText("-0", '.')));
  EXPECT_TRUE(std::signbit(ParseDecimalText("-.", '.')));
  EXPECT_FALSE(std::signbit(ParseDecimalText("+0.000", '.')));
  EXPECT_TRUE(std::signbit(ParseDecimalText("-1E-4999", '.')));
}

// The exponent takes digits only while it is below 500.
TEST(ParseDecimalText, CapsTheExponentDigits) {
  // Leading zeros of the exponent are skipped freely, and a mantissa below one pulls a large
  // exponent back into range, so 0.001E4935 is 1E4932. Far below the subnormals the value becomes
  // 0, and a zero mantissa makes any exponent 0.
  const DecimalCase cases[] = {
      {"1E499", '.', 1E499L},
      {"1E-499", '.', 1E-499L},
      {"1E0000000005", '.', 1E5L},
      {"1E-0000000005", '.', 1E-5L},
      {"1E4932", '.', 1E4932L},
      {"0.001E4935", '.', 1E4932L},
      {"1E-4950", '.', 1E-4950L},  // subnormal
      {"1E-4999", '.', 0.0L},
      {"0E4999", '.', 0.0L},
      {"123456789E-4999", '.', 0.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "'");
    EXPECT_TRUE(SameExtended(ParseDecimalText(c.text, c.mark), c.expected));
  }
}

TEST(ParseDecimalText, ReadsTheEdgesOfTheExtendedRange) {
  // Near the smallest subnormal, about 3.645E-4951, texts round to whole multiples of it: half of
  // it is about 1.82E-4951, so 2E-4951 rounds up to one unit, 1.7E-4951 down to 0, and 6.7E-4951,
  // about 1.84 units, to two.
  const DecimalCase cases[] = {
      {"1.18973149535723176502E4932", '.', LDBL_MAX},
      {"-1.18973149535723176502e+4932", '.', -LDBL_MAX},
      {"3.36210314311209350626E-4932", '.', LDBL_MIN},
      {"3.64519953188247460253E-4951", '.', LDBL_TRUE_MIN},
      {"3.6E-4951", '.', LDBL_TRUE_MIN},
      {"2E-4951", '.', LDBL_TRUE_MIN},
      {"1.7E-4951", '.', 0.0L},
      {"6.7E-4951", '.', 2 * LDBL_TRUE_MIN},
      {"0.0000000000000000000000000000000000000001E-4911", '.', 0.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "'");
    EXPECT_TRUE(SameExtended(ParseDecimalText(c.text, c.mark), c.expected));
  }
}

struct RejectedCase {
  std::string text;
  char mark;
  std::string shown;  // the text up to its first NUL
};

TEST(ParseDecimalText, RejectsOtherTextsNamingThemInTheMessage) {
  // Spaces may stand before and after a number but not inside it, tabs nowhere, and a mark other
  // than the one passed makes the text invalid; past LDBL_MAX the text is rejected rather than
  // read as infinity.
  const RejectedCase cases[] = {
      {"", '.', ""},
      {"   ", '.', "   "},
      {"+", '.', "+"},
      {"-", '.', "-"},
      {"E5", '.', "E5"},
      {"e5", '.', "e5"},
      {"+E5", '.', "+E5"},
      {"2,5E+00", '.', "2,5E+00"},
      {"2.5", ',', "2.5"},
      {"2.0E 03", '.', "2.0E 03"},
      {"2.0E+03", ',', "2.0E+03"},
      {"1 2", '.', "1 2"},
      {"- 1", '.', "- 1"},
      {"1.2.3", '.', "1.2.3"},
      {"1E5.0", '.', "1E5.0"},
      {"1E+-5", '.', "1E+-5"},
      {"1EE5", '.', "1EE5"},
      {"--1", '.', "--1"},
      {"\t1", '.', "\t1"},
      {"1\t", '.', "1\t"},
      {"$10", '.', "$10"},
      {"1d5", '.', "1d5"},
      {"0x1p3", '.', "0x1p3"},
      {"inf", '.', "inf"},
      {"nan", '.', "nan"},
      {"1.0E-06x", '.', "1.0E-06x"},
      // The fifth exponent digit is never taken; the one left over is invalid.
      {"1E5000", '.', "1E5000"},
      {"1E-5000", '.', "1E-5000"},
      {"1E99999", '.', "1E99999"},
      // Past the extended range.
      {"1E4999", '.', "1E4999"},
      {"1E4933", '.', "1E4933"},
      {"-1,19E4932", ',', "-1,19E4932"},
      {"1189731495357231765100000E4909", '.', "1189731495357231765100000E4909"},
      {"\0"
       "2.5"s,
       '.', ""},
      {" 1 2 \0"
       "x"s,
       '.', " 1 2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text '" + c.text + "' with mark '" + c.mark + "'");
    // Only ConversionError is caught; a value returned means an invalid text was accepted, and it
    // is reported as a failure.
    try {
      const long double value = ParseDecimalText(c.text, c.mark);
      ADD_FAILURE() << "read as " << static_cast<double>(value);
    } catch (const ConversionError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + c.shown + "' n'est pas une valeur flottante correcte");
    }
  }
}

TEST(ParseDecimalText, UsesTheProcessMarkWhenNoneIsGiven) {
  // DecimalMark is process-wide state, so its value is saved and set back at the end, leaving
  // other tests as they found it.
  const char saved = DecimalMark;
  DecimalMark = ',';
  EXPECT_EQ(ParseDecimalText("2,5"), 2.5L);
  EXPECT_THROW(ParseDecimalText("2.5"), ConversionError);
  DecimalMark = '.';
  EXPECT_EQ(ParseDecimalText("2.5"), 2.5L);
  EXPECT_THROW(ParseDecimalText("2,5"), ConversionError);
  DecimalMark = saved;
}

}  // namespace
}  // namespace numbers

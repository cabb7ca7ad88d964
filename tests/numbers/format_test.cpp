#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "numbers/number_text.h"

namespace numbers {
namespace {

struct FormatCase {
  long double value;
  std::string withPoint;
  std::string withComma;
};

TEST(FormatGeneralNumber, WritesTheExamplesWithBothMarks) {
  const FormatCase cases[] = {
      {0.0L, "0", "0"},
      {-0.0L, "0", "0"},
      {2.5L, "2.5", "2,5"},
      {-2.5L, "-2.5", "-2,5"},
      {100.0L, "100", "100"},
      {-0.001L, "-0.001", "-0,001"},
      {0.0001L, "0.0001", "0,0001"},
      {0.00001L, "1E-5", "1E-5"},
      {999999999999999.0L, "999999999999999", "999999999999999"},
      {1E15L, "1E15", "1E15"},
      {1234567890123456.0L, "1.23456789012346E15", "1,23456789012346E15"},
      {123456789012345678.0L, "1.23456789012346E17", "1,23456789012346E17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withPoint);
    EXPECT_EQ(FormatGeneralNumber(c.value, '.'), c.withPoint);
    EXPECT_EQ(FormatGeneralNumber(c.value, ','), c.withComma);
  }
}

struct LayoutCase {
  long double value;
  std::string expected;  // with '.'; the same with ',' in its place otherwise
};

void CheckBothMarks(const LayoutCase& c) {
  SCOPED_TRACE(c.expected);
  EXPECT_EQ(FormatGeneralNumber(c.value, '.'), c.expected);
  std::string withComma = c.expected;
  std::replace(withComma.begin(), withComma.end(), '.', ',');
  EXPECT_EQ(FormatGeneralNumber(c.value, ','), withComma);
}

// Plain form for decimal exponents -3 to 15 (value = 0.d1d2… × 10^E), after
// the rounding has had its say about E.
TEST(FormatGeneralNumber, SwitchesToTheExponentFormOutsideThePlainRange) {
  const LayoutCase cases[] = {
      {1.0L, "1"},
      {10.0L, "10"},
      {0.5L, "0.5"},
      {0.1L, "0.1"},
      {0.001L, "0.001"},
      {-1.5L, "-1.5"},
      {123456789012345.6L, "123456789012346"},
      {100000000000000.0L, "100000000000000"},
      {99999999999999.99L, "100000000000000"},
      {-999999999999999.0L, "-999999999999999"},
      {999999999999999.4L, "999999999999999"},
      {999999999999999.5L, "1E15"},
      {-1E15L, "-1E15"},
      {1E16L, "1E16"},
      {1.5E16L, "1.5E16"},
      {0.000123456789012345L, "0.000123456789012345"},
      {-0.0001L, "-0.0001"},
      {0.00009999999999999999L, "0.0001"},
      {0.0000999999999999999L, "9.99999999999999E-5"},
      {-0.000099L, "-9.9E-5"},
      {0.00001234L, "1.234E-5"},
      {1E100L, "1E100"},
      {-1.5E-100L, "-1.5E-100"},
      {1E-10L, "1E-10"},
      {1E4932L, "1E4932"},
      {LDBL_MAX, "1.18973149535723E4932"},
      {-LDBL_MIN, "-3.36210314311209E-4932"},
  };
  for (const auto& c : cases) CheckBothMarks(c);
}

// The value is rounded to 18 digits first, and those to 15 by the 16th
// digit alone; rounding the exact value straight to 15 digits gives
// another result for the first, third and fifth of these.
TEST(FormatGeneralNumber, RoundsTwiceThroughEighteenDigits) {
  const LayoutCase cases[] = {
      {0.1234567890123454996L, "0.123456789012346"},
      {0.1234567890123454993L, "0.123456789012345"},
      {1.000000000000004999L, "1.00000000000001"},
      {1.000000000000004993L, "1"},
      {-1.000000000000004999L, "-1.00000000000001"},
      {1.000000000000005L, "1.00000000000001"},
      {9.99999999999999999L, "10"},
      {-9.99999999999999999L, "-10"},
      {0.999999999999999999L, "1"},
      {9.999999999999994L, "9.99999999999999"},
      {9.999999999999995L, "10"},
      {123456789012345.5L, "123456789012346"},
      {123456789012344.5L, "123456789012345"},
  };
  for (const auto& c : cases) CheckBothMarks(c);
}

// Every count of significant digits from 1 to 15, with zeros inside the
// digits and after them, in the plain form and the exponent form: a digit
// dropped or a zero kept at the end shows in the text.
TEST(FormatGeneralNumber, WritesEveryCountOfSignificantDigits) {
  for (const std::string all : {"123456789012345", "102030405060708", "900000000000007"}) {
    for (std::size_t count = 1; count <= all.size(); ++count) {
      std::string digits = all.substr(0, count);
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      const std::string plain = digits.size() > 1 ? digits.substr(0, 1) + "." + digits.substr(1) : digits;
      // Whole numbers stay plain up to 15 digits.
      const std::string whole = digits.size() <= 12 ? digits + "000" : digits;
      for (const std::string& text : {plain, "0.00" + digits, whole, plain + "E-7", plain + "E21"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatGeneralNumber(ParseDecimalText(text, '.'), '.'), text);
      }
    }
  }
}

TEST(FormatGeneralNumber, WritesZeroForSubnormalsAndNegativeZero) {
  const long double zeros[] = {
      0.0L, -0.0L, LDBL_TRUE_MIN, -LDBL_TRUE_MIN, std::nextafter(LDBL_MIN, 0.0L), -std::nextafter(LDBL_MIN, 0.0L),
      LDBL_MIN / 2,
  };
  for (const long double zero : zeros) {
    EXPECT_EQ(FormatGeneralNumber(zero, '.'), "0");
    EXPECT_EQ(FormatGeneralNumber(zero, ','), "0");
  }
  EXPECT_EQ(FormatGeneralNumber(LDBL_MIN, '.'), "3.36210314311209E-4932");
}

TEST(FormatGeneralNumber, UsesTheProcessMarkWhenNoneIsGiven) {
  const char saved = DecimalMark;
  DecimalMark = ',';
  EXPECT_EQ(FormatGeneralNumber(-2.5L), "-2,5");
  DecimalMark = '.';
  EXPECT_EQ(FormatGeneralNumber(-2.5L), "-2.5");
  DecimalMark = saved;
}

// Not reached by the program, whose arithmetic stops at overflow, but the
// writer must not fail on them.
TEST(FormatGeneralNumber, NamesInfinitiesAndNaNs) {
  EXPECT_EQ(FormatGeneralNumber(std::numeric_limits<long double>::infinity(), '.'), "INF");
  EXPECT_EQ(FormatGeneralNumber(-std::numeric_limits<long double>::infinity(), '.'), "-INF");
  EXPECT_EQ(FormatGeneralNumber(std::numeric_limits<long double>::quiet_NaN(), '.'), "NAN");
}

// The time column of a scaled file with H-norm '1.0E-06': the double nearest
// to 1e-6 lies just below it, and the rounding still gives clean texts.
TEST(FormatGeneralNumber, WritesTheMicrosecondTimeColumn) {
  const double hNorm = RoundToDouble(ParseDecimalText("1.0E-06", '.'));
  ASSERT_LT(hNorm, 1e-6L);
  for (int k = 1; k <= 100; ++k) {
    std::string expected;
    if (k < 10) {
      expected = std::to_string(k) + "E-6";
    } else if (k == 100) {
      expected = "0.0001";
    } else if (k % 10 == 0) {
      expected = std::to_string(k / 10) + "E-5";
    } else {
      expected = std::to_string(k / 10) + "." + std::to_string(k % 10) + "E-5";
    }
    const long double time = static_cast<long double>(k) * hNorm;
    EXPECT_EQ(FormatGeneralNumber(time, '.'), expected) << "k = " << k;
    std::replace(expected.begin(), expected.end(), '.', ',');
    EXPECT_EQ(FormatGeneralNumber(time, ','), expected) << "k = " << k;
  }
}

// Voltage values: (sample − V-zero) × V-norm, with V-norm read from the header.
TEST(FormatGeneralNumber, WritesVoltageValues) {
  const double vNorm = RoundToDouble(ParseDecimalText("5.0E-03", '.'));
  const struct {
    int difference;
    double norm;
    std::string expected;
  } cases[] = {
      {100, vNorm, "0.5"},   {0, vNorm, "0"},         {-1, vNorm, "-0.005"},       {-100, vNorm, "-0.5"},
      {0, -vNorm, "0"},      {8191, vNorm, "40.955"}, {-32768, vNorm, "-163.84"}, {3, 0.1, "0.3"},
      {7, 1e-300, "7E-300"}, {9, 1e300, "9E300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneralNumber(static_cast<long double>(c.difference) * c.norm, '.'), c.expected)
        << c.difference << " × " << c.norm;
  }
}

}  // namespace
}  // namespace numbers

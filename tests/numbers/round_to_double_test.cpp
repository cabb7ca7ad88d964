#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "numbers/number_error.h"
#include "numbers/number_text.h"

namespace numbers {
namespace {

struct RoundCase {
  long double value;
  double expected;
};

TEST(RoundToDouble, RoundsToNearestWithTiesToEven) {
  const RoundCase cases[] = {
      {1.0L, 1.0},
      {0x1.00000000000008p0L, 1.0},                              // halfway: 1 is even
      {0x1.00000000000018p0L, 0x1.0000000000002p0},             // halfway: the even neighbour is above
      {0x1.0000000000000802p0L, 0x1.0000000000001p0},           // past halfway
      {-0x1.0000000000000802p0L, -0x1.0000000000001p0},
      {DBL_MAX, DBL_MAX},
      {0x1.fffffffffffff7fep1023L, DBL_MAX},                    // just below the overflow point
      {0x1p-1074L, 0x1p-1074},                                  // the smallest subnormal double
      {0x1p-1075L, 0.0},                                        // halfway to it: 0 is even
      {0x1.0000000000002p-1075L, 0x1p-1074},
      {0x1.8p-1074L, 0x1p-1073},                                // halfway: 2 units are even
      {1E-400L, 0.0},
      {DBL_MIN, DBL_MIN},
      {0x1.ffffffffffffffp-1023L, 0x1p-1022},                   // a subnormal that rounds to DBL_MIN
  };
  for (const auto& c : cases) {
    const double got = RoundToDouble(c.value);
    EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << std::hexfloat << c.value << " gave " << got;
  }
  EXPECT_TRUE(std::signbit(RoundToDouble(-1E-400L)));
  EXPECT_TRUE(std::signbit(RoundToDouble(-0.0L)));
}

TEST(RoundToDouble, RefusesValuesPastTheDoubleRange) {
  const long double values[] = {
      0x1.fffffffffffff8p1023L,  // halfway between DBL_MAX and 2^1024: the tie goes up
      -0x1.fffffffffffff8p1023L,
      0x1p1024L,
      1E309L,
      LDBL_MAX,
  };
  for (const long double value : values) {
    EXPECT_THROW(RoundToDouble(value), FloatOverflowError) << std::hexfloat << value;
  }
}

// The header's norm fields go through the reader and then this rounding.
TEST(RoundToDouble, TakesNormFields) {
  EXPECT_EQ(RoundToDouble(ParseDecimalText("1.0E-06", '.')), 1.0e-6);
  EXPECT_EQ(RoundToDouble(ParseDecimalText("5.0E-03", '.')), 5.0e-3);
  EXPECT_EQ(RoundToDouble(ParseDecimalText("-2,0E+03", ',')), -2000.0);
  EXPECT_EQ(RoundToDouble(ParseDecimalText("1.0E-99", '.')), 1.0e-99);
  try {
    RoundToDouble(ParseDecimalText("9.9E999", '.'));
    ADD_FAILURE() << "9.9E999 fitted a double";
  } catch (const FloatOverflowError& error) {
    EXPECT_STREQ(error.what(), "Débordement flottant");
  }
}

}  // namespace
}  // namespace numbers

// The stages of the exact decimal reading, where one can go wrong in a way
// that the readings of whole texts do not show.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "numbers/decimal_reading.h"

namespace numbers::decimal_reading {
namespace {

// Only the digits before the cut can decide a tie; what is cut off must still
// count as more than nothing. A cut that lost it would read a text just above
// a halfway point as the tie itself, and round it down to an even neighbour.
TEST(DecisiveDigits, CutALongTextAndStayAboveWhatIsKept) {
  const std::int64_t exponent10 = -7;
  const std::string digits = "25" + std::string(kDecisiveDigits + 100, '0') + "3";
  std::string storage;
  const DecimalValue cut = DecisiveDigits({digits, exponent10}, storage);

  ASSERT_EQ(cut.digits.size(), kDecisiveDigits + 1);
  EXPECT_EQ(cut.digits.substr(0, kDecisiveDigits), std::string_view(digits).substr(0, kDecisiveDigits));
  // The digits kept stand at their places: the value's decade is the same.
  EXPECT_EQ(cut.exponent10 + static_cast<std::int64_t>(cut.digits.size()),
            exponent10 + static_cast<std::int64_t>(digits.size()));
  EXPECT_NE(cut.digits.back(), '0');
}

}  // namespace
}  // namespace numbers::decimal_reading

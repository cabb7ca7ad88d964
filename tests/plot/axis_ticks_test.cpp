// Graduations: round values that cover the range, labels in either mark.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/axis_ticks.h"

namespace {

using plot::AxisTicks;
using plot::AxisUnit;

// One range to graduate: its two ends and the number of ticks asked for, which the test lets the
// result exceed by up to a factor of two plus two.
struct RangeCase {
  double low, high;
  int wanted;
};

class Ticks : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ticks, AreEvenRoundStepsThatCoverTheRange) {
  const RangeCase& c = GetParam();
  const auto ticks = AxisTicks(c.low, c.high, c.wanted, {1, ""}, '.');
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_LE(ticks.size(), static_cast<std::size_t>(2 * c.wanted + 2));
  const double step = ticks[1].value - ticks[0].value;
  // The 1e-9 added to the logarithm keeps a step such as 1000, whose log10 may come out just under
  // 3, from flooring to the power below and giving a mantissa of 10, which would fail the 1, 2, 5
  // check.
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / power;
  EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
      << step;
  for (std::size_t k = 0; k < ticks.size(); ++k) {
    EXPECT_NEAR(ticks[k].value - ticks[0].value, static_cast<double>(k) * step, step * 1e-9);
    const double multiple = ticks[k].value / step;
    // Every tick is a whole multiple of the step, so 0 is a tick whenever the range holds it.
    EXPECT_NEAR(multiple, std::round(multiple), 1e-6) << "not a multiple of the step";
  }
  // Together these four bounds make the first tick the smallest multiple at or above low and the
  // last the largest at or below high: for {-0.37, 12.9} with step 2, ticks run from 0 to 12,
  // since -2 and 14 lie outside.
  EXPECT_GE(ticks.front().value, c.low - step * 1e-9);
  EXPECT_LT(ticks.front().value - step, c.low);
  EXPECT_LE(ticks.back().value, c.high + step * 1e-9);
  EXPECT_GT(ticks.back().value + step, c.high);
}

INSTANTIATE_TEST_SUITE_P(Ranges, Ticks,
                         ::testing::Values(RangeCase{0, 1, 5}, RangeCase{-0.37, 12.9, 8}, RangeCase{1e-9, 7.3e-9, 4},
                                           RangeCase{-4096, 4096, 10}, RangeCase{0.0041, 0.0042, 5},
                                           RangeCase{-1e12, 3e12, 6}, RangeCase{1, 4096, 9}));

struct LabelCase {
  double low, high;
  int wanted;
  AxisUnit unit;
  char mark;
  std::vector<std::string> labels;
};

class TickLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(TickLabels, AreWrittenInTheAxisUnitWithTheMark) {
  const LabelCase& c = GetParam();
  std::vector<std::string> labels;
  for (const auto& tick : AxisTicks(c.low, c.high, c.wanted, c.unit, c.mark)) labels.push_back(tick.label);
  EXPECT_EQ(labels, c.labels);
}

// The unit is picked from the value it is given, not from the range: VoltUnit(0.5) labels in
// millivolts, -400 to 400, while VoltUnit(1.5) keeps volts and writes one decimal, "0,0" included.
INSTANTIATE_TEST_SUITE_P(
    Table, TickLabels,
    ::testing::Values(
        LabelCase{0, 0.004095, 5, plot::TimeUnit(0.004095), ',', {"0", "1", "2", "3", "4"}},
        LabelCase{-0.5, 0.5, 5, plot::VoltUnit(0.5), ',', {"-400", "-200", "0", "200", "400"}},
        LabelCase{-0.5, 0.5, 5, plot::VoltUnit(1.5), ',', {"-0,4", "-0,2", "0,0", "0,2", "0,4"}},
        LabelCase{-0.5, 0.5, 5, plot::VoltUnit(1.5), '.', {"-0.4", "-0.2", "0.0", "0.2", "0.4"}},
        LabelCase{2e-6, 2.6e-6, 3, plot::TimeUnit(2.6e-6), ',', {"2,0", "2,2", "2,4", "2,6"}},
        LabelCase{1e-9, 1.03e-8, 2, plot::TimeUnit(1e-8), ',', {"5", "10"}},
        LabelCase{-20, 2050, 3, {1, "pas"}, '.', {"0", "1000", "2000"}}));

// The largest unit whose value stays at least 1 in magnitude, sign ignored; nanoseconds is the
// floor even at 5e-12, seconds the ceiling at 5000, and 0 keeps volts.
TEST(AxisUnits, AreTheLargestThatKeepTheValueAtOneOrMore) {
  EXPECT_EQ(plot::TimeUnit(4.095).symbol, "s");
  EXPECT_EQ(plot::TimeUnit(0.004095).symbol, "ms");
  EXPECT_EQ(plot::TimeUnit(-2e-6).symbol, "µs");
  EXPECT_EQ(plot::TimeUnit(5e-9).symbol, "ns");
  EXPECT_EQ(plot::TimeUnit(5e-12).symbol, "ns");
  EXPECT_EQ(plot::TimeUnit(5000).symbol, "s");
  EXPECT_EQ(plot::VoltUnit(0.999).symbol, "mV");
  EXPECT_EQ(plot::VoltUnit(2e-7).symbol, "µV");
  EXPECT_EQ(plot::VoltUnit(0).symbol, "V");
}

// The integer counts units of the last decimal: -5 with 2 decimals is -0.05, written with the
// given mark.
TEST(FixedText, WritesTheDecimalsGivenWithTheMark) {
  EXPECT_EQ(plot::FixedText(-5, 2, ','), "-0,05");
  EXPECT_EQ(plot::FixedText(12345, 2, '.'), "123.45");
  EXPECT_EQ(plot::FixedText(0, 3, ','), "0,000");
  EXPECT_EQ(plot::FixedText(-7, 0, ','), "-7");
  EXPECT_EQ(plot::FixedText(INT64_MIN, 0, '.'), "-9223372036854775808");
}

}  // namespace

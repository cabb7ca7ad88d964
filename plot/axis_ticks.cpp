/*
 * Chooses the unit an axis shows values in by stepping down in factors of 1000, picks a tick step
 * of 1, 2 or 5 times a power of ten, and labels each tick as an exact scaled integer when its
 * digits fit, otherwise with the general 15-digit number rule. AxisTicks derives the label's
 * decimals from the step's power of ten less the unit's power, so one step decides every label on
 * the axis.
 */
#include "plot/axis_ticks.h"

#include <cmath>

#include "numbers/number_text.h"

namespace plot {

namespace {

AxisUnit UnitFor(double magnitude, const char* const (&symbols)[4], int count) {
  double factor = 1;
  for (int k = 0; k < count; ++k) {
    // 0.0025 s fails against 1 but passes 0.001, giving ms; a value below every factor takes the
    // last one allowed, and zero or non-finite values take the first.
    if (magnitude >= factor || k == count - 1 || magnitude == 0 || !std::isfinite(magnitude))
      return {factor, symbols[k]};
    factor /= 1000;
  }
  return {1, symbols[0]};
}

const char* const kTimeSymbols[4] = {"s", "ms", "µs", "ns"};
const char* const kVoltSymbols[4] = {"V", "mV", "µV", ""};

// Beyond this many digits, a label is written by the program's general
// number rule instead of exactly.
constexpr int kLargestExactPower = 15;

std::int64_t PowerOfTen(int exponent) {
  std::int64_t power = 1;
  for (int k = 0; k < exponent; ++k) power *= 10;
  return power;
}

}  // namespace

AxisUnit TimeUnit(double magnitude) { return UnitFor(std::fabs(magnitude), kTimeSymbols, 4); }
// Only three symbols are allowed, so the empty fourth is never chosen.
AxisUnit VoltUnit(double magnitude) { return UnitFor(std::fabs(magnitude), kVoltSymbols, 3); }

std::string FixedText(std::int64_t scaled, int decimals, char decimalMark) {
  const bool negative = scaled < 0;
  // In unsigned arithmetic, so that the most negative value has a magnitude.
  std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, decimalMark);
  }
  return negative ? "-" + digits : digits;
}

std::string ValueText(double value, const AxisUnit& unit, char decimalMark) {
  return numbers::FormatGeneralNumber(static_cast<long double>(value) / static_cast<long double>(unit.factor),
                                      decimalMark);
}

std::vector<TickMark> AxisTicks(double low, double high, int wanted, const AxisUnit& unit, char decimalMark) {
  std::vector<TickMark> ticks;
  if (!(high > low) || !std::isfinite(high - low) || wanted < 1) return ticks;
  const double rough = (high - low) / wanted;
  int exponent = static_cast<int>(std::floor(std::log10(rough)));
  const double fraction = rough / std::pow(10.0, exponent);
  int multiple = 10;
  for (const int m : {1, 2, 5}) {
    // The tolerance lets a fraction a rounding error above 1, 2 or 5 keep that multiple.
    if (fraction <= m * (1 + 1e-9)) {
      multiple = m;
      break;
    }
  }
  if (multiple == 10) {
    multiple = 1;
    ++exponent;
  }
  const double step = multiple * std::pow(10.0, exponent);
  // The same tolerance keeps ends that are multiples of the step up to rounding.
  const auto first = static_cast<std::int64_t>(std::ceil(low / step - 1e-9));
  const auto last = static_cast<std::int64_t>(std::floor(high / step + 1e-9));
  // The step in the axis unit is multiple x 10^shown; the unit is a power of 1000.
  const int unitPower = static_cast<int>(std::lround(std::log10(unit.factor)));
  // For a step of 2e-4 s in ms, shown is −4 − (−3) = −1, so tick 3 is written from 6 with one
  // decimal as "0.6".
  const int shown = exponent - unitPower;
  if (last - first > 10 * static_cast<std::int64_t>(wanted) + 10) return ticks;
  for (std::int64_t k = first; k <= last; ++k) {
    TickMark tick{static_cast<double>(k) * step, {}};
    const long double exact = static_cast<long double>(k) * multiple * std::pow(10.0L, shown < 0 ? 0 : shown);
    // Products this large could overflow the 64-bit integer FixedText takes.
    if (std::fabs(exact) >= 1e18L)
      tick.label = ValueText(tick.value, unit, decimalMark);
    else if (shown >= 0 && shown <= kLargestExactPower)
      tick.label = FixedText(k * multiple * PowerOfTen(shown), 0, decimalMark);
    else if (shown < 0 && -shown <= kLargestExactPower)
      tick.label = FixedText(k * multiple, -shown, decimalMark);
    else
      tick.label = ValueText(tick.value, unit, decimalMark);
    ticks.push_back(std::move(tick));
  }
  return ticks;
}

}  // namespace plot

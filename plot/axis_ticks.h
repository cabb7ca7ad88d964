// Axis graduations at round values (1, 2 or 5 times a power of ten), the
// unit each axis shows its values in, and the labels' number text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plot {

// Values are shown divided by `factor`, followed by `symbol`.
struct AxisUnit {
  double factor = 1;
  std::string symbol;  // empty for the raw units
};

// The largest of s, ms, µs, ns (V, mV, µV) in which `magnitude` is at least 1.
AxisUnit TimeUnit(double magnitude);
AxisUnit VoltUnit(double magnitude);

struct TickMark {
  double value;       // in the data's own units (seconds, volts, lines, steps)
  std::string label;  // in the axis unit, with the decimal mark given
};

// The round values from `low` to `high`, about `wanted` of them (at least
// two intervals' worth of room is not required: a narrow range gets fewer).
std::vector<TickMark> AxisTicks(double low, double high, int wanted, const AxisUnit& unit, char decimalMark);

// `scaled` / 10^`decimals` written out with that many decimals, without any
// locale: "-0,05" for (-5, 2, ',').
std::string FixedText(std::int64_t scaled, int decimals, char decimalMark);

// A value in the axis unit for a readout, with up to 15 significant digits.
std::string ValueText(double value, const AxisUnit& unit, char decimalMark);

}  // namespace plot

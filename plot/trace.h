// One export as the viewer shows it: its samples in volts and seconds,
// through the header's arithmetic, and in the instrument's own units
// (sample steps by data line), each when the file allows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plot {

enum class ExportKind { kRaw, kScaled };

// What the axes show: seconds and volts, or data lines and sample steps.
enum class Units { kVoltsAndSeconds, kSampleSteps };

struct Trace {
  std::string title;  // the file's name, without its folders
  ExportKind kind = ExportKind::kRaw;
  int channels = 1;
  int lines = 0;  // data lines: one value per channel on each

  // By data line (index 0 is line 1 of the data). Empty when the file does
  // not give them; the sentence then says why.
  std::vector<double> seconds;
  std::array<std::vector<double>, 2> volts;
  std::string voltsUnavailable;
  // Every time reads the same (an H-norm too small for a double makes them
  // all 0): the volts are drawn against the data line instead, since a
  // horizontal axis of one value would show nothing.
  bool timesAllEqual = false;
  std::array<std::vector<std::int32_t>, 2> steps;
  std::string stepsUnavailable;

  bool HasVolts() const { return !seconds.empty(); }
  bool HasSteps() const { return !steps[0].empty(); }
  bool Has(Units units) const { return units == Units::kVoltsAndSeconds ? HasVolts() : HasSteps(); }
  // Volts when the file gives them, else sample steps.
  Units PreferredUnits() const { return HasVolts() ? Units::kVoltsAndSeconds : Units::kSampleSteps; }

  // Whether the horizontal axis in `units` is the data line (from 1).
  bool XIsLine(Units units) const { return units == Units::kSampleSteps || timesAllEqual; }
  // Data line `index` (from 0) on the horizontal axis, channel `channel`'s
  // value there on the vertical one; the units must be available.
  double X(Units units, int index) const {
    return XIsLine(units) ? index + 1.0 : seconds[static_cast<std::size_t>(index)];
  }
  double Y(Units units, int channel, int index) const {
    const auto c = static_cast<std::size_t>(channel);
    const auto i = static_cast<std::size_t>(index);
    return units == Units::kVoltsAndSeconds ? volts[c][i] : static_cast<double>(steps[c][i]);
  }
};

}  // namespace plot

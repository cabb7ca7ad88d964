// Exports written by the program's own line writers from random samples
// and headers the instrument can send read back to the same numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "numbers/number_text.h"
#include "plot/export_reader.h"
#include "tests/plot/export_bytes.h"

namespace {

// A signed four-digit field as the instrument sends it: -37 becomes "-0037".
std::string Field(std::mt19937& random, int lowest, int highest) {
  char text[16];
  std::snprintf(text, sizeof text, "%+05d", std::uniform_int_distribution<int>(lowest, highest)(random));
  return text;
}

// A norm as the instrument writes it: "5.0E-03", with a blank for '+'.
std::string Norm(std::mt19937& random, char mark) {
  const int digit = std::uniform_int_distribution<int>(1, 9)(random);
  const int tenth = std::uniform_int_distribution<int>(0, 9)(random);
  const int exponent = std::uniform_int_distribution<int>(-9, 3)(random);
  char text[16];
  // The exponent range -9 to 3 always fits two digits: digit 5, tenth 0 and exponent -3 give
  // "5.0E-03", exponent 2 gives "5.0E 02".
  std::snprintf(text, sizeof text, "%d%c%dE%c%02d", digit, mark, tenth, exponent < 0 ? '-' : ' ',
                exponent < 0 ? -exponent : exponent);
  return text;
}

TEST(ExportProperty, RandomExportsReadBackToTheSameSamplesVoltsAndTimes) {
  // A fixed seed, so a failing round repeats on every run.
  std::mt19937 random(20812081);
  const std::vector<std::string> separators = {" ", ";", ",", "\t", " ; ", "--", ""};
  for (int round = 0; round < 60; ++round) {
    plot_testing::ExportShape shape;
    // Raw every third round, two channels on even rounds, the mark alternating in pairs of rounds
    // and the separator cycling through seven, so the 60 rounds meet many mixtures of these.
    shape.raw = round % 3 == 0;
    shape.twoChannels = round % 2 == 0;
    shape.mark = round % 4 < 2 ? '.' : ',';
    shape.separator = separators[static_cast<std::size_t>(round) % separators.size()];
    // Two scaled values with nothing between them may part two ways.
    if (!shape.raw && shape.twoChannels && shape.separator.empty()) shape.separator = ",";
    // The first norm uses the round's mark and the second always a point.
    const std::string header = "11" + std::to_string(round % 10) + Field(random, -9999, 9999) +
                               Field(random, -9999, 9999) + Norm(random, shape.mark) + Norm(random, '.');
    // Index 0 is never read: Samples asks for k from 1.
    std::vector<int> values(4097);
    for (int& value : values) value = std::uniform_int_distribution<int>(-9999, 9999)(random);
    const auto samples = plot_testing::Samples([&](int k) { return values[static_cast<std::size_t>(k)]; });

    const plot::ExportReading reading = plot::ReadExport(plot_testing::ExportBytes(header, samples, shape), "r");
    ASSERT_TRUE(reading.trace) << "round " << round << ": " << reading.refusal;
    const plot::Trace& trace = *reading.trace;
    const transfer::WaveformHeader scale = transfer::DecodeWaveformHeader(header, ',');
    ASSERT_TRUE(trace.HasVolts() && trace.HasSteps()) << round;
    for (int i = 0; i < trace.lines; ++i) {
      const auto at = static_cast<std::size_t>(i);
      // Times must be exactly the double that the extended-precision LineTime rounds to, not
      // merely close.
      ASSERT_EQ(trace.seconds[at], numbers::RoundToDouble(transfer::LineTime(i + 1, scale))) << round;
      for (int c = 0; c < trace.channels; ++c) {
        const int value = values[static_cast<std::size_t>(shape.twoChannels ? 2 * i + 1 + c : i + 1)];
        ASSERT_EQ(trace.steps[static_cast<std::size_t>(c)][at], value) << "round " << round << " line " << i + 8;
        ASSERT_EQ(trace.volts[static_cast<std::size_t>(c)][at],
                  numbers::RoundToDouble(transfer::SampleVoltage(value, scale)));
      }
    }
  }
}

}  // namespace

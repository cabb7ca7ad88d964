// The number rules at the rate a scaled export asks for them: up to 8192
// voltage values and 4096 time values written, and as many sample texts read,
// per file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "numbers/number_text.h"

namespace {

// Voltage values (n − 2) × 5e-3 over the instrument's sample range.
void BM_FormatVoltageValue(benchmark::State& state) {
  const double vNorm = numbers::RoundToDouble(numbers::ParseDecimalText("5.0E-03", '.'));
  std::vector<long double> values;
  for (int n = -2048; n < 2048; ++n) values.push_back(static_cast<long double>(n - 2) * vNorm);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numbers::FormatGeneralNumber(values[i], '.'));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatVoltageValue);

// Time values k × 1e-6 for the 4096 lines of a one-channel file.
void BM_FormatTimeValue(benchmark::State& state) {
  const double hNorm = numbers::RoundToDouble(numbers::ParseDecimalText("1.0E-06", '.'));
  std::vector<long double> values;
  for (int k = 0; k < 4096; ++k) values.push_back(static_cast<long double>(k) * hNorm);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numbers::FormatGeneralNumber(values[i], ','));
    i = (i + 1) % values.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatTimeValue);

// Values far from the instrument's, which take the slower exact path.
void BM_FormatExtremeValue(benchmark::State& state) {
  const long double values[] = {1.5E-300L, 7.25E300L, 3.3E-4900L, 1.1E4900L};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numbers::FormatGeneralNumber(values[i], '.'));
    i = (i + 1) % 4;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatExtremeValue);

// Five-character sample texts as the instrument sends them.
void BM_ParseSampleText(benchmark::State& state) {
  std::vector<std::string> samples;
  for (int n = -2048; n < 2048; n += 37) {
    char text[8];
    std::snprintf(text, sizeof text, "%+05d", n);
    samples.emplace_back(text);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numbers::ParseIntegerText(samples[i]));
    i = (i + 1) % samples.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseSampleText);

// Seven-character norm fields, after the sign fix.
void BM_ParseNormField(benchmark::State& state) {
  const std::string fields[] = {"5.0E-03", "1.0E-06", "2.0E+03", "2.5E-09", "1.0E-99"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numbers::ParseDecimalText(fields[i], '.'));
    i = (i + 1) % 5;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNormField);

}  // namespace

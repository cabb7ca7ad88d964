// Whole transfers against the simulated instrument: how long the program's
// own work takes (no bus latency), and how much it adds to a bus that costs
// 50 µs per call, as a real one does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/simulated_bus.h"
#include "transfer/run_transfer.h"

namespace {

class NoFeedback final : public transfer::TransferFeedback {
 public:
  void RepaintNow() override {}
  void ShowProgress(bool) override {}
  void SetProgressPosition(int) override {}
  void SetBusyCursor(bool) override {}
};

std::string OutputPath() {
  static const std::string path = (std::filesystem::temp_directory_path() / "nicolet2081-bench.txt").string();
  return path;
}

void Transfer(benchmark::State& state, bool raw, bool twoChannels, int latencyUs) {
  transfer::TransferOptions options;
  options.OutputPath = OutputPath();
  options.RawData = raw;
  options.TwoChannels = twoChannels;
  NoFeedback feedback;
  bench::MeasureTransfers(state, latencyUs, [&] { transfer::RunTransfer(options, feedback); });
  std::filesystem::remove(options.OutputPath);
}

void BM_RawTransfer(benchmark::State& state) { Transfer(state, true, false, 0); }
void BM_ScaledTransfer(benchmark::State& state) { Transfer(state, false, false, 0); }
void BM_ScaledTwoChannelTransfer(benchmark::State& state) { Transfer(state, false, true, 0); }
void BM_RawTransferOnSlowBus(benchmark::State& state) { Transfer(state, true, false, 50); }
void BM_ScaledTransferOnSlowBus(benchmark::State& state) { Transfer(state, false, false, 50); }

BENCHMARK(BM_RawTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledTwoChannelTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTransferOnSlowBus)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ScaledTransferOnSlowBus)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

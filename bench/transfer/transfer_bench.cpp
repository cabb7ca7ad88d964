// Whole transfers against the simulated instrument: how long the program's
// own work takes (no bus latency), and how much it adds to a bus that costs
// 50 µs per call, as a real one does.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// The simulator counts the bus time it was asked to spend and the time its
// calls really took (a busy-wait on a virtual machine overshoots now and
// then); the library is loaded by then, so it can be asked without loading
// it again.
std::int64_t SimulatorCounter(const char* name) {
  void* library = dlopen("libgpib-32.so", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return 0;
  auto counter = reinterpret_cast<std::int64_t (*)()>(dlsym(library, name));
  const std::int64_t ns = counter != nullptr ? counter() : 0;
  dlclose(library);
  return ns;
}

void Transfer(benchmark::State& state, bool raw, bool twoChannels, int latencyUs) {
  setenv("GPIBSIM_LATENCY_US", std::to_string(latencyUs).c_str(), 1);
  transfer::TransferOptions options;
  options.OutputPath = OutputPath();
  options.RawData = raw;
  options.TwoChannels = twoChannels;
  NoFeedback feedback;
  transfer::RunTransfer(options, feedback);  // loads the driver before the timing starts

  double wallNs = 0;
  const std::int64_t busBefore = SimulatorCounter("gpibsim_bus_time_ns");
  const std::int64_t driverBefore = SimulatorCounter("gpibsim_driver_time_ns");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    transfer::RunTransfer(options, feedback);
    wallNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  const double busNs = static_cast<double>(SimulatorCounter("gpibsim_bus_time_ns") - busBefore);
  const double driverNs = static_cast<double>(SimulatorCounter("gpibsim_driver_time_ns") - driverBefore);
  if (busNs > 0) {
    // Wall time over the bus time asked for, and over the time the driver's
    // calls really took: the second is the program's own share alone.
    state.counters["wall_over_bus"] = wallNs / busNs;
    state.counters["wall_over_driver"] = wallNs / driverNs;
  }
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

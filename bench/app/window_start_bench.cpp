// Whole programs, each started anew for every run:
// - start-up until the window is on the screen, the program's window beside
//   a bare Qt window with one button (needs an X display; the bench script
//   starts Xvfb);
// - one whole transfer by nicolet2081-cli beside the same transfer through
//   the window's Transfer command (offscreen), at two bus speeds.
// Each reports its peak resident memory as max_rss_kB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/app/spawn.h"

namespace {

using window_bench::Run;
using window_bench::RunToEnd;

std::string OutputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("nicolet2081-start-bench-" + std::to_string(getpid()) + ".txt"))
          .string();
  return path;
}

void Report(benchmark::State& state, long maxRssKb) {
  state.counters["max_rss_kB"] = benchmark::Counter(static_cast<double>(maxRssKb));
}

void StartUntilShown(benchmark::State& state, const std::vector<std::string>& argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display: run it through bench/app/run_window_benchmarks.sh");
    return;
  }
  long maxRss = 0;
  for (auto _ : state) {
    const Run run = RunToEnd(argv, {{"QT_QPA_PLATFORM", "xcb"}});
    const long long shownNs = std::atoll(run.out.c_str());
    if (!run.ok || shownNs <= run.startNs) {
      state.SkipWithError("the probe did not report its window");
      return;
    }
    state.SetIterationTime(static_cast<double>(shownNs - run.startNs) * 1e-9);
    maxRss = std::max(maxRss, run.maxRssKb);
  }
  Report(state, maxRss);
}

void BM_StartUntilShown_BareQtButton(benchmark::State& state) { StartUntilShown(state, {BARE_QT_PROBE}); }
void BM_StartUntilShown_Window(benchmark::State& state) { StartUntilShown(state, {WINDOW_PROBE, "shown"}); }

void ProcessTransfer(benchmark::State& state, const std::vector<std::string>& argv) {
  const std::map<std::string, std::string> environment = {
      {"QT_QPA_PLATFORM", "offscreen"},
      {"GPIBSIM_LATENCY_US", std::to_string(state.range(0))},
      {"GPIBSIM_LOG", ""}};
  long maxRss = 0;
  for (auto _ : state) {
    const Run run = RunToEnd(argv, environment);
    if (!run.ok) {
      state.SkipWithError("the transfer failed (is the simulator on LD_LIBRARY_PATH?)");
      return;
    }
    state.SetIterationTime(static_cast<double>(run.endNs - run.startNs) * 1e-9);
    maxRss = std::max(maxRss, run.maxRssKb);
  }
  Report(state, maxRss);
  std::filesystem::remove(OutputPath());
}

void BM_ProcessTransfer_Cli(benchmark::State& state) { ProcessTransfer(state, {CLI_PROGRAM, OutputPath()}); }
void BM_ProcessTransfer_Window(benchmark::State& state) {
  ProcessTransfer(state, {WINDOW_PROBE, "transfer", OutputPath()});
}

BENCHMARK(BM_StartUntilShown_BareQtButton)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_StartUntilShown_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ProcessTransfer_Cli)->Arg(0)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProcessTransfer_Window)->Arg(0)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();

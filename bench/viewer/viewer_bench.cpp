// The viewer on a two-channel scaled export of 4096 samples: reading it and
// laying it out (first open), laying it out again after a zoom (one frame),
// and the whole headless process that writes its SVG.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "plot/svg_writer.h"
#include "plot/view_state.h"
#include "tests/plot/export_bytes.h"

extern char** environ;

namespace {

const std::string& ExportPath() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "nicolet2081-view-bench.txt").string();
    const auto samples = plot_testing::Samples([](int k) { return (k * 7919) % 4001 - 2000; });
    std::ofstream(file, std::ios::binary)
        << plot_testing::ExportBytes("110+0002-00102.5E-031.0E-06", samples, {false, true, ";", '.'});
    return file;
  }();
  return path;
}

void BM_OpenAndLayOut(benchmark::State& state) {
  for (auto _ : state) {
    const plot::ExportReading reading = plot::ReadExportFile(ExportPath());
    if (!reading.trace) state.SkipWithError(reading.refusal.c_str());
    const plot::ViewState view(*reading.trace);
    benchmark::DoNotOptimize(plot::LayOut(view, 1000, 600, ','));
  }
}

void BM_LayOutAfterWheelZoom(benchmark::State& state) {
  const plot::ExportReading reading = plot::ReadExportFile(ExportPath());
  plot::ViewState view(*reading.trace);
  const plot::PixelRect plot = plot::LayOut(view, 1000, 600, ',').plot;
  bool zoomIn = true;
  for (auto _ : state) {
    view.ZoomAround(plot, {400, 300}, zoomIn ? 0.8 : 1.25);
    zoomIn = !zoomIn;
    benchmark::DoNotOptimize(plot::LayOut(view, 1000, 600, ','));
  }
}

void BM_SvgDocument(benchmark::State& state) {
  const plot::ExportReading reading = plot::ReadExportFile(ExportPath());
  const plot::ViewState view(*reading.trace);
  const plot::PlotLayout layout = plot::LayOut(view, 1000, 600, ',');
  for (auto _ : state) benchmark::DoNotOptimize(plot::SvgDocument(layout));
}

void BM_HeadlessSvgProcess(benchmark::State& state) {
  const std::string out = (std::filesystem::temp_directory_path() / "nicolet2081-view-bench.svg").string();
  std::string program = VIEWER_PATH, option = "--svg";
  std::string input = ExportPath();
  char* argv[] = {program.data(), option.data(), const_cast<char*>(out.c_str()), input.data(), nullptr};
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("the viewer did not start");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the viewer failed");
      break;
    }
  }
  std::filesystem::remove(out);
}

BENCHMARK(BM_OpenAndLayOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutAfterWheelZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessSvgProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

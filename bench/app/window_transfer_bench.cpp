// One whole transfer in this process, through what each front end adds to
// it: the command line's feedback (nothing to draw when its output is not a
// terminal) and the window's Transfer command with its progress bar, its
// repaint and its cursor (Qt's offscreen platform). The simulated bus costs
// 0 or 50 µs per call.
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/qt/form1.h"
#include "bench/simulated_bus.h"
#include "cli/console_feedback.h"
#include "gpib/gpib_binding.h"
#include "transfer/run_transfer.h"

namespace {

std::string OutputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("nicolet2081-window-bench-" + std::to_string(getpid()) + ".txt"))
          .string();
  return path;
}

class FixedName final : public app::qt::SaveFileChooser {
 public:
  std::optional<QString> Execute(QWidget*) override { return QString::fromStdString(OutputPath()); }
};

// What nicolet2081-cli does for one transfer.
void BM_Transfer_CliFeedback(benchmark::State& state) {
  transfer::TransferOptions options;
  options.OutputPath = OutputPath();
  bench::MeasureTransfers(state, static_cast<int>(state.range(0)), [&] {
    cli::ConsoleFeedback console(stderr, false);
    transfer::RunTransfer(options, console);
    gpib::UnloadGpibDriver();
  });
}

// A click on Transfert, the save dialog answered at once, then the unload
// that closing the window does.
void BM_Transfer_Window(benchmark::State& state) {
  app::qt::TForm1 form(std::make_unique<FixedName>());
  form.show();
  QElapsedTimer waited;
  waited.start();
  while (!form.windowHandle()->isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  bench::MeasureTransfers(state, static_cast<int>(state.range(0)), [&] {
    form.Button1->click();
    gpib::UnloadGpibDriver();
  });
  form.hide();
}

BENCHMARK(BM_Transfer_CliFeedback)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Transfer_Window)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Transfer_CliFeedback)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_Transfer_Window)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

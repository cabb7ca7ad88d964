// The viewer's Qt drawing, offscreen: an export opened and drawn the first
// time (goal under 50 ms), then one frame after a wheel zoom or a resize
// (goal under 16 ms), into a QImage through the window's own painter, and
// through the window itself, its widget grabbed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>

#include "app/qt/viewer/layout_painter.h"
#include "app/qt/viewer/viewer_window.h"
#include "plot/export_reader.h"
#include "plot/plot_layout.h"
#include "tests/plot/export_bytes.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 600;

// Two channels (2048 lines of two samples) or one (4096 lines of one): the
// recorder's 4096 samples either way.
const std::string& ExportPath(bool twoChannels) {
  static std::string paths[2];
  std::string& path = paths[twoChannels];
  if (path.empty()) {
    path = (std::filesystem::temp_directory_path() /
            (twoChannels ? "nicolet2081-view-qt-bench-2.txt" : "nicolet2081-view-qt-bench-1.txt"))
               .string();
    const auto samples = plot_testing::Samples([](int k) { return (k * 7919) % 4001 - 2000; });
    std::ofstream(path, std::ios::binary)
        << plot_testing::ExportBytes("110+0002-00102.5E-031.0E-06", samples, {false, twoChannels, ";", '.'});
  }
  return path;
}

void Draw(QImage& image, const plot::PlotLayout& layout) {
  QPainter painter(&image);
  app::qt::PaintLayout(painter, layout);
}

void BM_OpenAndFirstDraw(benchmark::State& state) {
  const std::string& path = ExportPath(state.range(0) == 2);
  for (auto _ : state) {
    const plot::ExportReading reading = plot::ReadExportFile(path);
    if (!reading.trace) state.SkipWithError(reading.refusal.c_str());
    const plot::ViewState view(*reading.trace);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Draw(image, plot::LayOut(view, kWidth, kHeight, ','));
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_RedrawAfterWheelZoom(benchmark::State& state) {
  const plot::ExportReading reading = plot::ReadExportFile(ExportPath(state.range(0) == 2));
  plot::ViewState view(*reading.trace);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const plot::PixelRect plot = plot::LayOut(view, kWidth, kHeight, ',').plot;
  bool zoomIn = true;
  for (auto _ : state) {
    view.ZoomAround(plot, {400, 300}, zoomIn ? 0.8 : 1.25);
    zoomIn = !zoomIn;
    Draw(image, plot::LayOut(view, kWidth, kHeight, ','));
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_RedrawAfterResize(benchmark::State& state) {
  const plot::ExportReading reading = plot::ReadExportFile(ExportPath(state.range(0) == 2));
  const plot::ViewState view(*reading.trace);
  bool larger = true;
  for (auto _ : state) {
    const int width = larger ? 1280 : kWidth, height = larger ? 800 : kHeight;
    larger = !larger;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    Draw(image, plot::LayOut(view, width, height, ','));
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The window itself: the file opened, read and followed, then the plot
// widget painted into a picture as the screen would get it.
void BM_WindowOpenAndFirstDraw(benchmark::State& state) {
  const QString path = QString::fromStdString(ExportPath(true));
  app::qt::ViewerWindow window(',');
  window.resize(kWidth, kHeight + 60);
  QWidget* canvas = window.findChild<QWidget*>(QStringLiteral("plot"));
  for (auto _ : state) {
    window.OpenFile(path);
    benchmark::DoNotOptimize(canvas->grab());
  }
}

void BM_WindowRedrawAfterWheelZoom(benchmark::State& state) {
  app::qt::ViewerWindow window(',');
  window.resize(kWidth, kHeight + 60);
  window.OpenFile(QString::fromStdString(ExportPath(true)));
  QWidget* canvas = window.findChild<QWidget*>(QStringLiteral("plot"));
  int delta = 120;
  for (auto _ : state) {
    QWheelEvent wheel(QPointF(400, 300), QPointF(400, 300), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    delta = -delta;
    benchmark::DoNotOptimize(canvas->grab());
  }
}

BENCHMARK(BM_OpenAndFirstDraw)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAfterWheelZoom)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAfterResize)->Arg(1)->Arg(2)->ArgName("channels")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOpenAndFirstDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowRedrawAfterWheelZoom)->Unit(benchmark::kMillisecond);

}  // namespace

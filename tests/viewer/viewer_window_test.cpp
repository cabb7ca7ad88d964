// The viewer's Qt window in-process on the offscreen platform: its picture
// checked pixel by pixel against the core's layout, a refused file shown as
// its sentence with no plot, the file followed through a replacement and a
// removal, and the pointer, wheel and keys doing to the view what the core
// says they do.
#include "app/qt/viewer/viewer_window.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "plot/export_reader.h"
#include "plot/svg_writer.h"
#include "tests/plot/export_bytes.h"
#include "viewer/svg_export.h"
#include "viewer/window_texts.h"

using app::qt::TraceCanvas;
using app::qt::ViewerWindow;

namespace {

// Channel 1 swings above zero, channel 2 below, so that neither hides the other.
std::string TwoChannelExport() {
  const auto samples = plot_testing::Samples([](int k) {
    const double phase = (k - 1) / 2 * 0.02;
    return k % 2 == 1 ? static_cast<int>(1000 + 600 * std::sin(phase))
                      : static_cast<int>(-1000 + 400 * std::cos(3 * phase));
  });
  return plot_testing::ExportBytes("110+0000+00002.5E-031.0E-06", samples, {false, true, ";", '.'});
}

std::string OneChannelExport() {
  const auto samples = plot_testing::Samples([](int k) { return k % 200 - 100; });
  return plot_testing::ExportBytes("110+0000+00002.5E-031.0E-06", samples, {true, false, " ", '.'});
}

void WriteAll(const QString& path, const std::string& bytes) {
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary | std::ios::trunc) << bytes;
}

// As a transfer puts a new export in place: a temporary beside it, renamed over it.
void ReplaceByRename(const QString& path, const std::string& bytes) {
  const QString temporary = path + QStringLiteral(".tmp");
  WriteAll(temporary, bytes);
  QVERIFY(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
}

QRgb Rgb(const plot::Colour& colour) { return qRgb(colour.red, colour.green, colour.blue); }

struct Shown {
  Shown() : window('.') {
    QVERIFY(dir.isValid());
    path = dir.filePath(QStringLiteral("wave.txt"));
    window.resize(1000, 660);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  TraceCanvas* Canvas() { return window.findChild<TraceCanvas*>(QStringLiteral("plot")); }
  QLabel* Message() { return window.findChild<QLabel*>(QStringLiteral("message")); }
  QLabel* FileState() { return window.findChild<QLabel*>(QStringLiteral("fileState")); }
  QTemporaryDir dir;
  QString path;
  ViewerWindow window;
};

void SendMouse(QWidget* to, QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

void Drag(QWidget* to, Qt::MouseButton button, QPointF from, QPointF till) {
  SendMouse(to, QEvent::MouseButtonPress, button, from, button);
  SendMouse(to, QEvent::MouseMove, Qt::NoButton, (from + till) / 2, button);
  SendMouse(to, QEvent::MouseMove, Qt::NoButton, till, button);
  SendMouse(to, QEvent::MouseButtonRelease, button, till, Qt::NoButton);
}

bool SameWindow(const plot::DataWindow& a, const plot::DataWindow& b) {
  const double dx = (std::fabs(a.xHigh - a.xLow) + std::fabs(b.xHigh - b.xLow)) * 1e-12;
  const double dy = (std::fabs(a.yHigh - a.yLow) + std::fabs(b.yHigh - b.yLow)) * 1e-12;
  return std::fabs(a.xLow - b.xLow) <= dx && std::fabs(a.xHigh - b.xHigh) <= dx && std::fabs(a.yLow - b.yLow) <= dy &&
         std::fabs(a.yHigh - b.yHigh) <= dy;
}

// Red text, whatever its smoothing: red well above green and blue.
int CountReddish(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      count += qRed(pixel) > 120 && qGreen(pixel) < qRed(pixel) / 2 && qBlue(pixel) < qRed(pixel) / 2;
    }
  return count;
}

int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return count;
}

}  // namespace

class ViewerWindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void tracePixelsLieWhereTheLayoutPutsThem();
  void aRefusedFileShowsItsSentenceAndNoPlot();
  void aReplacedFileReloadsAndARemovedOneKeepsItsPicture();
  void boxWheelKeysAndDragChangeTheViewAsTheCoreSays();
  void readoutAndExportsFollowTheView();
  void aFileBackWithTheSameBytesKeepsItsView();
  void sameTimesAreDrawnAgainstTheLineAndSaidSo();
};

void ViewerWindowTest::tracePixelsLieWhereTheLayoutPutsThem() {
  Shown shown;
  WriteAll(shown.path, TwoChannelExport());
  shown.window.OpenFile(shown.path);
  TraceCanvas* canvas = shown.Canvas();
  QVERIFY(canvas->isVisible());
  QCOMPARE(shown.window.windowTitle(), QStringLiteral("wave.txt - Visionneuse Nicolet 2081"));
  const plot::PlotLayout layout = canvas->Layout();
  const QImage picture = canvas->grab().toImage();
  QCOMPARE(picture.width(), layout.width);
  QCOMPARE(layout.channels.size(), std::size_t{2});
  // The legend is written over the trace, at the plot's top right.
  const plot::LegendEntry& lastEntry = layout.legend.back();
  const QRectF legendArea(QPointF(layout.legend.front().swatch.left - 2, layout.legend.front().swatch.top - 2),
                          QPointF(layout.plot.Right(), lastEntry.label.y + 5));
  const QRect plotPixels(static_cast<int>(layout.plot.left) + 1, static_cast<int>(layout.plot.top) + 1,
                         static_cast<int>(layout.plot.width) - 2, static_cast<int>(layout.plot.height) - 2);

  for (std::size_t c = 0; c < 2; ++c) {
    const QRgb colour = Rgb(plot::kChannelColours[c]);
    const std::vector<plot::PixelPoint>& points = layout.channels[c].points;
    QCOMPARE(points.size(), std::size_t{2048});
    // Every sample's point has its channel's colour within a pixel of it.
    int checked = 0;
    for (const plot::PixelPoint& p : points) {
      const QPoint at(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
      if (!plotPixels.contains(at) || legendArea.contains(at)) continue;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = (picture.pixel(at + QPoint(dx, dy)) & 0xffffff) == (colour & 0xffffff);
      QVERIFY2(found, qPrintable(QStringLiteral("channel %1, point %2,%3").arg(c + 1).arg(p.x).arg(p.y)));
      ++checked;
    }
    QVERIFY2(checked > 1500, qPrintable(QString::number(checked)));

    // And no pixel of that colour lies away from the line between the
    // points: in each column, within the points' reach around it. The
    // legend's swatch is the one other place it shows.
    std::vector<double> low(static_cast<std::size_t>(layout.width), std::numeric_limits<double>::max());
    std::vector<double> high(static_cast<std::size_t>(layout.width), std::numeric_limits<double>::lowest());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const int from = static_cast<int>(std::floor(std::min(points[i].x, points[i + 1].x))) - 1;
      const int till = static_cast<int>(std::ceil(std::max(points[i].x, points[i + 1].x))) + 1;
      for (int x = std::max(0, from); x <= std::min(layout.width - 1, till); ++x) {
        low[static_cast<std::size_t>(x)] = std::min({low[static_cast<std::size_t>(x)], points[i].y, points[i + 1].y});
        high[static_cast<std::size_t>(x)] = std::max({high[static_cast<std::size_t>(x)], points[i].y, points[i + 1].y});
      }
    }
    const plot::PixelRect& swatch = layout.legend[c].swatch;
    const QRectF swatchPixels(swatch.left - 1, swatch.top - 1, swatch.width + 2, swatch.height + 2);
    int onLine = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if ((picture.pixel(x, y) & 0xffffff) != (colour & 0xffffff) || swatchPixels.contains(QPointF(x, y))) continue;
        const std::size_t column = static_cast<std::size_t>(x);
        QVERIFY2(y >= low[column] - 1.5 && y <= high[column] + 1.5,
                 qPrintable(QStringLiteral("channel %1 pixel at %2,%3 off its line").arg(c + 1).arg(x).arg(y)));
        ++onLine;
      }
    }
    QVERIFY(onLine >= plotPixels.width());
  }
  // The frame and the zero line where the layout has them.
  QVERIFY(layout.zeroLineY.has_value());
  const int zeroY = static_cast<int>(std::lround(*layout.zeroLineY));
  int zeroPixels = 0;
  for (int dy = -1; dy <= 1; ++dy)
    zeroPixels +=
        (picture.pixel(plotPixels.center().x(), zeroY + dy) & 0xffffff) == (Rgb(plot::kZeroLineColour) & 0xffffff);
  QCOMPARE(zeroPixels, 1);
  QCOMPARE(picture.pixel(plotPixels.center().x(), static_cast<int>(layout.plot.top)) & 0xffffff,
           Rgb(plot::kFrameColour) & 0xffffff);
}

void ViewerWindowTest::aRefusedFileShowsItsSentenceAndNoPlot() {
  Shown shown;
  const std::string bytes = TwoChannelExport().substr(0, 5000);
  WriteAll(shown.path, bytes);
  shown.window.OpenFile(shown.path);
  const std::string refusal = plot::ReadExport(bytes, "wave.txt").refusal;
  QVERIFY(!refusal.empty());
  QVERIFY(shown.Message()->isVisible());
  QCOMPARE(shown.Message()->text(), QString::fromStdString(refusal));
  QVERIFY(!shown.Canvas()->isVisible());
  QVERIFY(!shown.Canvas()->HasTrace());
  const QImage picture = shown.window.grab().toImage();
  for (const plot::Colour& colour : plot::kChannelColours) QCOMPARE(CountColour(picture, Rgb(colour)), 0);
  QVERIFY(CountReddish(picture) > 50);
  // Nothing to export, no view to change.
  for (QAction* action : shown.window.menuBar()->actions()[0]->menu()->actions())
    if (action->text().startsWith(QStringLiteral("Exporter"))) QVERIFY(!action->isEnabled());

  // A file that is not there at all says so by its name.
  shown.window.OpenFile(shown.dir.filePath(QStringLiteral("absent.txt")));
  QVERIFY(shown.Message()->text().contains(QStringLiteral("absent.txt")));
  QVERIFY(!shown.Canvas()->HasTrace());
}

void ViewerWindowTest::aReplacedFileReloadsAndARemovedOneKeepsItsPicture() {
  Shown shown;
  WriteAll(shown.path, OneChannelExport());
  shown.window.OpenFile(shown.path);
  TraceCanvas* canvas = shown.Canvas();
  QVERIFY(canvas->HasTrace());
  QCOMPARE(canvas->View()->Shown().channels, 1);

  // A new transfer to the same name: the two channels come in.
  ReplaceByRename(shown.path, TwoChannelExport());
  QTRY_COMPARE_WITH_TIMEOUT(canvas->View()->Shown().channels, 2, 5000);
  QCOMPARE(shown.window.statusBar()->currentMessage(), QString::fromUtf8(viewer::kFileReloaded));
  const QImage twoChannels = canvas->grab().toImage();
  QVERIFY(CountColour(twoChannels, Rgb(plot::kChannelColours[1])) > 500);

  // Once more, so that the watch is known to have moved to the new file.
  ReplaceByRename(shown.path, OneChannelExport());
  QTRY_COMPARE_WITH_TIMEOUT(canvas->View()->Shown().channels, 1, 5000);

  // Removed: the picture stays, the status bar says why it no longer follows.
  QVERIFY(QFile::remove(shown.path));
  QTRY_COMPARE_WITH_TIMEOUT(shown.FileState()->text(), QString::fromUtf8(viewer::kFileGone), 5000);
  QVERIFY(canvas->HasTrace());
  QVERIFY(canvas->isVisible());

  // Back again, refused this time: the sentence takes the plot's place.
  WriteAll(shown.path, "not an export\r\n");
  QTRY_VERIFY_WITH_TIMEOUT(shown.Message()->isVisible(), 5000);
  QVERIFY(shown.Message()->text().startsWith(QStringLiteral("Ligne ")));
  QCOMPARE(shown.FileState()->text(), QString());
  QVERIFY(!canvas->HasTrace());

  // And good again, written in place this time.
  WriteAll(shown.path, TwoChannelExport());
  QTRY_VERIFY_WITH_TIMEOUT(canvas->HasTrace(), 5000);
  QCOMPARE(canvas->View()->Shown().channels, 2);
}

void ViewerWindowTest::boxWheelKeysAndDragChangeTheViewAsTheCoreSays() {
  Shown shown;
  WriteAll(shown.path, TwoChannelExport());
  shown.window.OpenFile(shown.path);
  TraceCanvas* canvas = shown.Canvas();
  const plot::PixelRect plotRect = canvas->Layout().plot;
  plot::ViewState expected(canvas->View()->Shown());
  const plot::DataWindow whole = expected.Window();

  // A box drawn left to right, bottom to top.
  Drag(canvas, Qt::LeftButton, {600, 400}, {300, 150});
  QVERIFY(expected.ZoomToBox(plotRect, {600, 400}, {300, 150}));
  QVERIFY(SameWindow(canvas->View()->Window(), expected.Window()));
  // A click is no box.
  Drag(canvas, Qt::LeftButton, {400, 200}, {401, 300});
  QVERIFY(SameWindow(canvas->View()->Window(), expected.Window()));

  // The wheel, a notch forward then two back, around the pointer.
  for (const int delta : {120, -240}) {
    QWheelEvent wheel(QPointF(250, 300), canvas->mapToGlobal(QPointF(250, 300)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    expected.ZoomAround(plotRect, {250, 300}, delta > 0 ? 0.8 : 1.5625);
    QVERIFY(SameWindow(canvas->View()->Window(), expected.Window()));
  }

  // A drag with the right button moves the data with the pointer.
  Drag(canvas, Qt::RightButton, {500, 300}, {440, 330});
  expected.PanBy(plotRect, -30, 15);
  expected.PanBy(plotRect, -30, 15);
  QVERIFY(SameWindow(canvas->View()->Window(), expected.Window()));

  // Arrows and plus, as the shared key rules carry them out.
  canvas->setFocus();
  QTest::keyClick(canvas, Qt::Key_Left);
  QTest::keyClick(canvas, Qt::Key_Plus);
  QVERIFY(viewer::CarryOut(viewer::ViewCommand::kPanLeft, expected, plotRect));
  QVERIFY(viewer::CarryOut(viewer::ViewCommand::kZoomIn, expected, plotRect));
  QVERIFY(SameWindow(canvas->View()->Window(), expected.Window()));

  // Escape while a box is drawn gives up the box and nothing else.
  SendMouse(canvas, QEvent::MouseButtonPress, Qt::LeftButton, {200, 200}, Qt::LeftButton);
  SendMouse(canvas, QEvent::MouseMove, Qt::NoButton, {400, 400}, Qt::LeftButton);
  QVERIFY(canvas->DrawingBox());
  QTest::keyClick(canvas, Qt::Key_Escape);
  QVERIFY(!canvas->DrawingBox());
  SendMouse(canvas, QEvent::MouseButtonRelease, Qt::LeftButton, {400, 400}, Qt::NoButton);
  QVERIFY(SameWindow(canvas->View()->Window(), expected.Window()));

  // Home: the whole trace; Escape does the same with no box.
  QTest::keyClick(canvas, Qt::Key_Home);
  QVERIFY(SameWindow(canvas->View()->Window(), whole));
  QTest::keyClick(canvas, Qt::Key_Right);
  QVERIFY(!SameWindow(canvas->View()->Window(), whole));
  QTest::keyClick(canvas, Qt::Key_Escape);
  QVERIFY(SameWindow(canvas->View()->Window(), whole));

  // B: raw units, the menu's check following; B again: volts.
  QAction* raw = nullptr;
  for (QAction* action : shown.window.menuBar()->actions()[1]->menu()->actions())
    if (action->text().startsWith(QString::fromUtf8(viewer::kRawUnitsItem))) raw = action;
  QVERIFY(raw != nullptr);
  QVERIFY(raw->isEnabled());
  QVERIFY(!raw->isChecked());
  QTest::keyClick(canvas, Qt::Key_B);
  QCOMPARE(canvas->View()->CurrentUnits(), plot::Units::kSampleSteps);
  QVERIFY(raw->isChecked());
  QCOMPARE(canvas->View()->Window().xLow, 1.0);
  raw->trigger();
  QCOMPARE(canvas->View()->CurrentUnits(), plot::Units::kVoltsAndSeconds);
  QVERIFY(!raw->isChecked());
}

void ViewerWindowTest::readoutAndExportsFollowTheView() {
  Shown shown;
  WriteAll(shown.path, TwoChannelExport());
  shown.window.OpenFile(shown.path);
  TraceCanvas* canvas = shown.Canvas();
  const plot::PixelRect plotRect = canvas->Layout().plot;
  SendMouse(canvas, QEvent::MouseMove, Qt::NoButton, {333, 222}, Qt::NoButton);
  const std::string readout = canvas->View()->Readout(plotRect, {333, 222}, '.');
  QVERIFY(readout.starts_with("Temps "));
  QCOMPARE(shown.window.statusBar()->currentMessage(), QString::fromStdString(readout));
  SendMouse(canvas, QEvent::MouseMove, Qt::NoButton, {10, 10}, Qt::NoButton);
  QCOMPARE(shown.window.statusBar()->currentMessage(), QString());

  Drag(canvas, Qt::LeftButton, {300, 100}, {500, 300});
  const QString png = shown.dir.filePath(QStringLiteral("view.png"));
  QCOMPARE(shown.window.WritePng(png), QString());
  QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32),
           canvas->grab().toImage().convertToFormat(QImage::Format_RGB32));
  const QString svg = shown.dir.filePath(QStringLiteral("view.svg"));
  QCOMPARE(shown.window.WriteSvg(svg), QString());
  QFile written(svg);
  QVERIFY(written.open(QIODevice::ReadOnly));
  QCOMPARE(written.readAll().toStdString(), plot::SvgDocument(canvas->Layout()));
  // A folder that does not exist: a sentence, and no file anywhere.
  const QString nowhere = shown.dir.filePath(QStringLiteral("none/view.png"));
  const QString nowhereSvg = shown.dir.filePath(QStringLiteral("none/view.svg"));
  // Both pictures fail in the one wording the command uses too: the file's
  // error, then the path.
  const std::string reason = viewer::WritePictureFile("x", nowhere.toStdString());
  QVERIFY(!reason.empty());
  QCOMPARE(shown.window.WritePng(nowhere), QString::fromStdString(viewer::ExportFailure(reason, nowhere.toStdString())));
  QCOMPARE(shown.window.WriteSvg(nowhereSvg),
           QString::fromStdString(viewer::ExportFailure(reason, nowhereSvg.toStdString())));
  QVERIFY(shown.window.WriteSvg(nowhereSvg).startsWith(QString::fromUtf8("L'image ne peut pas être écrite : ")));
  QVERIFY(!QFile::exists(shown.dir.filePath(QStringLiteral("none"))));
}

void ViewerWindowTest::aFileBackWithTheSameBytesKeepsItsView() {
  Shown shown;
  WriteAll(shown.path, TwoChannelExport());
  shown.window.OpenFile(shown.path);
  TraceCanvas* canvas = shown.Canvas();
  Drag(canvas, Qt::LeftButton, {300, 100}, {500, 300});
  const plot::DataWindow zoomed = canvas->View()->Window();
  QVERIFY(zoomed.xHigh - zoomed.xLow < 4096e-6 / 2);

  QVERIFY(QFile::remove(shown.path));
  QTRY_COMPARE_WITH_TIMEOUT(shown.FileState()->text(), QString::fromUtf8(viewer::kFileGone), 5000);
  // The very bytes shown, put back as a transfer puts a file: nothing new
  // to see, so the zoom stays and only the notice goes.
  ReplaceByRename(shown.path, TwoChannelExport());
  QTRY_COMPARE_WITH_TIMEOUT(shown.FileState()->text(), QString(), 5000);
  QCOMPARE(canvas->View()->Window().xLow, zoomed.xLow);
  QCOMPARE(canvas->View()->Window().xHigh, zoomed.xHigh);
  QVERIFY(shown.window.statusBar()->currentMessage() != QString::fromUtf8(viewer::kFileReloaded));
}

void ViewerWindowTest::sameTimesAreDrawnAgainstTheLineAndSaidSo() {
  Shown shown;
  // An H-norm below a double's range: every time reads 0.
  const auto samples = plot_testing::Samples([](int k) { return k % 400 - 200; });
  WriteAll(shown.path, plot_testing::ExportBytes("110+0000+00002.5E-031.E-400", samples, {false, false, ";", '.'}));
  shown.window.OpenFile(shown.path);
  TraceCanvas* canvas = shown.Canvas();
  QVERIFY(canvas->HasTrace());
  QCOMPARE(shown.FileState()->text(), QString::fromUtf8(viewer::kTimesAllEqual));

  // The trace crosses the plot: channel 1's colour in most of its columns,
  // not in one.
  const QImage picture = canvas->grab().toImage();
  const plot::PixelRect plot = canvas->Layout().plot;
  int columns = 0;
  for (int x = static_cast<int>(plot.left) + 1; x < static_cast<int>(plot.Right()); ++x) {
    bool coloured = false;
    for (int y = static_cast<int>(plot.top) + 1; y < static_cast<int>(plot.Bottom()) && !coloured; ++y)
      coloured = (picture.pixel(x, y) & 0xffffff) == (Rgb(plot::kChannelColours[0]) & 0xffffff);
    columns += coloured;
  }
  QVERIFY2(columns > plot.width * 0.9, qPrintable(QString::number(columns)));

  // In sample steps the line is the axis anyway: the notice goes, and
  // comes back with the volts.
  QTest::keyClick(canvas, Qt::Key_B);
  QCOMPARE(canvas->View()->CurrentUnits(), plot::Units::kSampleSteps);
  QCOMPARE(shown.FileState()->text(), QString());
  QTest::keyClick(canvas, Qt::Key_B);
  QCOMPARE(shown.FileState()->text(), QString::fromUtf8(viewer::kTimesAllEqual));
}

QTEST_MAIN(ViewerWindowTest)
#include "viewer_window_test.moc"

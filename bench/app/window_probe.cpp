// The program's own start-up and window for the benchmarks, outside the
// program the operator runs:
//   window_probe shown            start as nicolet2081 does; end once shown
//   window_probe transfer FILE    start, one transfer into FILE through the
//                                 window's Transfer command, close, exit
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstring>
#include <memory>

#include "app/qt/form1.h"
#include "app/qt/startup.h"
#include "bench/app/shown_probe.h"

namespace {

class FixedName final : public app::qt::SaveFileChooser {
 public:
  explicit FixedName(QString name) : name_(std::move(name)) {}
  std::optional<QString> Execute(QWidget*) override { return name_; }

 private:
  QString name_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool transfer = argc == 3 && std::strcmp(argv[1], "transfer") == 0;
  if (!transfer && !(argc == 2 && std::strcmp(argv[1], "shown") == 0)) {
    std::fprintf(stderr, "usage: window_probe shown | window_probe transfer FILE\n");
    return 2;
  }
  QApplication application(argc, argv);
  const app::qt::WindowStartUp startUp(application);
  if (!transfer) {
    app::qt::TForm1 Form1;
    const window_bench::ExitWhenShown probe(Form1);
    Form1.show();
    return application.exec();
  }
  app::qt::TForm1 Form1(std::make_unique<FixedName>(QString::fromLocal8Bit(argv[2])));
  Form1.show();
  // The transfer's paints go to a window that is on the screen.
  QElapsedTimer waited;
  waited.start();
  while (!Form1.windowHandle()->isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  Form1.Button1->click();
  Form1.close();
  return 0;
}

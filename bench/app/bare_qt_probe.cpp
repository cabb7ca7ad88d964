// The yardstick for the window's start-up: the smallest Qt Widgets program
// that shows a window, one push button in it.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include "bench/app/shown_probe.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  QPushButton button(QStringLiteral("OK"), &window);
  window.resize(367, 203);
  const window_bench::ExitWhenShown probe(window);
  window.show();
  return application.exec();
}

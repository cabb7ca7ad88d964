// nicolet2081: the operator's window. One transfer per click on Transfert,
// until the window is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/qt/form1.h"
#include "app/qt/startup.h"
#include "app/qt/stop_signals.h"

namespace {

#if !defined(_WIN32)
// Qt aborts with a long plugin message when it finds no display; an
// operator on a bare terminal deserves one clear line and a way out.
bool HasDisplay() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if !defined(_WIN32)
  if (!HasDisplay()) {
    std::fputs("nicolet2081: no display to open the window on (DISPLAY is not set).\n"
               "Start it from a desktop session, or use nicolet2081-cli for a transfer without a window.\n",
               stderr);
    return 1;
  }
#endif
  QApplication application(argc, argv);
  const app::qt::WindowStartUp startUp(application);
  app::qt::TForm1 Form1;
  app::qt::WatchStopSignals(&Form1, [&Form1] { Form1.StopRequested(); });
  Form1.show();
  const int code = application.exec();
  return Form1.ExitCode() != 0 ? Form1.ExitCode() : code;
}

// nicolet2081: the operator's window. One transfer per click on Transfert,
// until the window is closed.
#include <QApplication>

#include "app/qt/display_opening.h"
#include "app/qt/form1.h"
#include "app/qt/program_options.h"
#include "app/qt/startup.h"
#include "app/qt/stop_signals.h"

int main(int argc, char** argv) {
  if (const auto answered = app::qt::AnswerInformationOptions(argc, argv)) return *answered;
  app::qt::DisplayOpening opening;
  QApplication application(argc, argv);
  opening.Release();
  const app::qt::WindowStartUp startUp(application);
  app::qt::TForm1 Form1;
  app::qt::WatchStopSignals(&Form1, [&Form1] { Form1.StopRequested(); });
  Form1.show();
  const int code = application.exec();
  return Form1.ExitCode() != 0 ? Form1.ExitCode() : code;
}

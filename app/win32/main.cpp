// nicolet2081.exe: the operator's window. One transfer per click on
// Transfert, until the window is closed.
#include <windows.h>

#include "app/win32/form1.h"
#include "app/win32/startup.h"
#include "gpib/driver_library.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  gpib::KeepWorkingFolderOutOfDriverSearch();
  const app::win32::WindowStartUp startUp;
  app::win32::TForm1 Form1;
  Form1.Show();
  return app::win32::RunMessageLoop(Form1);
}

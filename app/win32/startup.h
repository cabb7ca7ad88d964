// What the program sets up once, before its window exists, and takes down
// after the message loop has ended.
#pragma once

#include "app/win32/driver_failure_boxes.h"

namespace app::win32 {

class WindowStartUp {
 public:
  // Reads the decimal mark, readies the common controls and routes the
  // driver's failure report into message boxes.
  WindowStartUp();
  ~WindowStartUp();
  WindowStartUp(const WindowStartUp&) = delete;
  WindowStartUp& operator=(const WindowStartUp&) = delete;

 private:
  DriverFailureBoxes failureBoxes_;
};

}  // namespace app::win32

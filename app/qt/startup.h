// What the program sets up once, before its window exists, and takes down
// after the event loop has ended.
#pragma once

#include <QApplication>
#include <QTranslator>

#include "app/qt/driver_failure_boxes.h"

namespace app::qt {

class WindowStartUp {
 public:
  // Reads the decimal mark, names the application, gives it its icon,
  // speaks Qt's own texts in the user's language and routes the driver's
  // failure report into message boxes.
  explicit WindowStartUp(QApplication& application);
  ~WindowStartUp();
  WindowStartUp(const WindowStartUp&) = delete;
  WindowStartUp& operator=(const WindowStartUp&) = delete;

 private:
  DriverFailureBoxes failureBoxes_;
  QTranslator qtTexts_;
};

}  // namespace app::qt

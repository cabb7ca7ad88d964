#include "app/qt/screen_centre.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/window_layout.h"

namespace app::qt {

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize outer = window.frameGeometry().size();
  window.move(area.left() + CentredOrigin(area.width(), outer.width()),
              area.top() + CentredOrigin(area.height(), outer.height()));
}

}  // namespace app::qt

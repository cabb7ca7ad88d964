#pragma once

#include <QWidget>

namespace app::qt {

// Puts the window, frame included, in the middle of the primary screen.
// Without a window manager nobody else places it at all.
void CentreOnScreen(QWidget& window);

}  // namespace app::qt

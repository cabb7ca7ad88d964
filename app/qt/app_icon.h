// The program's icon: a recorder's screen with a decaying trace, 32 x 32
// pixels in 16 colours.
#pragma once

#include <QIcon>

namespace app::qt {

QIcon ApplicationIcon();

}  // namespace app::qt

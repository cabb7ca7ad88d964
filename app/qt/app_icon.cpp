#include "app/qt/app_icon.h"

#include <QPixmap>

#include "app/qt/nicolet2081.xpm"

namespace app::qt {

QIcon ApplicationIcon() { return QIcon(QPixmap(nicolet2081_icon)); }

}  // namespace app::qt

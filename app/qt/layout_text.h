// The window's tables hold UTF-8 texts; Qt wants QString.
#pragma once

#include <QString>
#include <string_view>

namespace app::qt {

inline QString LayoutText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace app::qt

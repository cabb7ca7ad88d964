// The instrument's bytes as the operator reads them: in the characters of
// Windows-1252, the code page of the platform the instrument's program was
// written for, so that a byte 0xB0 reads '°' rather than a replacement mark.
#pragma once

#include <QString>
#include <string_view>

namespace app::qt {

QString FromWindows1252(std::string_view bytes);

}  // namespace app::qt

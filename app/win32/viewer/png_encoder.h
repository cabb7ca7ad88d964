// A picture drawn with GDI as the bytes of a PNG file, through GDI+, which
// every Windows has.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace app::win32 {

// The PNG of `bitmap` (a DIB section or a device-dependent bitmap), or
// nothing when GDI+ cannot encode it.
std::optional<std::string> EncodePng(HBITMAP bitmap);

}  // namespace app::win32

// The window's texts cross into Windows as UTF-16 and the W functions: the
// tables hold UTF-8, and UTF-16 shows every letter right whatever the
// system's ANSI code page is (1252 on a French or English Windows, but
// also 1250, or UTF-8 where that option is set). Only what leaves the window
// for the transfer is turned into single bytes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace app::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view text);

// `text` in Windows-1252, one byte per character. The export file carries
// the separator in these bytes on every system. Throws
// app::UnwritableTextError naming the first character outside it (a
// surrogate pair is one character), as the Qt window refuses one its
// locale's encoding cannot hold.
std::string Windows1252(std::wstring_view text);

// `text` in the system's ANSI code page, for the A functions of the file
// calls; '?' where it has no byte.
std::string SystemAnsi(std::wstring_view text);

std::wstring WindowText(HWND window);

}  // namespace app::win32

// Text that leaves the window for the transfer, which works on single-byte
// characters as the instrument's program always did.
#pragma once

#include <QString>
#include <string>

namespace app::qt {

// `text` in the system's 8-bit encoding, one byte per character: Windows-1252
// where Qt's converter knows it, else Latin-1. A character the encoding
// cannot hold becomes '?'.
std::string ToSystemAnsi(const QString& text);

}  // namespace app::qt

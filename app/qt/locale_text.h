// Text that leaves the window for the transfer: the separator typed into
// Special goes into the export file as the bytes of the system's character
// encoding, the same bytes that nicolet2081-cli -s writes for the same text
// typed in a terminal.
#pragma once

#include <QString>
#include <string>

#include "app/unwritable_text.h"

namespace app::qt {

// `text` in the encoding of the process's character locale (LC_CTYPE, which
// Qt sets from the user's environment). The C locale names no encoding
// beyond ASCII; there the text is UTF-8, as Qt takes the local 8-bit
// encoding to be and as a terminal hands the bytes to nicolet2081-cli.
// Throws app::UnwritableTextError naming the first character that the encoding
// has no bytes for.
std::string ToLocaleText(const QString& text);

}  // namespace app::qt

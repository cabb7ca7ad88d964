// Data bytes for the instrument travel in a line that the controller ends
// at an unescaped CR or LF and reads as a command when it starts with "++";
// ESC before a byte makes the controller take it as data.
#pragma once

#include <string>
#include <string_view>

namespace prologix {

// `data` with ESC put before every CR, LF, ESC and '+', so the controller
// passes each byte on unchanged.
std::string EscapeData(std::string_view data);

}  // namespace prologix

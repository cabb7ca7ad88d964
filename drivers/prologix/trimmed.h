// Text from the operator (a port name, a line of the settings file) and
// from a controller (an answer line) with the blanks around it taken off.
#pragma once

#include <string_view>

namespace prologix {

inline std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace prologix

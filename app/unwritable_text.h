// The refusal of a separator text that the export file's encoding cannot
// hold: both windows refuse it with the same words rather than put another
// character in its place, which would change the file without a word.
#pragma once

#include <stdexcept>
#include <string_view>

namespace app {

class UnwritableTextError : public std::runtime_error {
 public:
  // `character` is the first one refused, in UTF-8; `encoding` names the
  // encoding the way the system calls it.
  UnwritableTextError(std::string_view character, std::string_view encoding);
};

}  // namespace app

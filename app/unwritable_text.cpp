#include "app/unwritable_text.h"

#include <string>

namespace app {

namespace {

std::string Message(std::string_view character, std::string_view encoding) {
  std::string text = "Le caractère « ";
  text += character;
  text += " » ne peut pas s'écrire dans le codage du système (";
  text += encoding;
  text += ")";
  return text;
}

}  // namespace

UnwritableTextError::UnwritableTextError(std::string_view character, std::string_view encoding)
    : std::runtime_error(Message(character, encoding)) {}

}  // namespace app

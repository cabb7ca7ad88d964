#include <cstring>

#include "cli/system_error_text.h"

namespace cli {

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace cli

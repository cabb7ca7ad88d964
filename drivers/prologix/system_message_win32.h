// The system's own words for an error number, in one line.
#pragma once

#include <string>

namespace prologix {

std::string SystemMessage(unsigned long error);

}  // namespace prologix

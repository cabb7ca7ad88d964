// One line for the operator on stderr, signed by the adapter.
#pragma once

#include <string>

namespace gpib_adapter {

void Tell(const std::string& line);

}  // namespace gpib_adapter

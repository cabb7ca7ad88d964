#include "drivers/gpib-adapter/adapter_message.h"

#include <cstdio>

namespace gpib_adapter {

void Tell(const std::string& line) {
  std::fprintf(stderr, "libgpib-32.so: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace gpib_adapter

#include "drivers/gpib-adapter/machine_root.h"

#include <cstdlib>

namespace gpib_adapter {

std::string OnThisMachine(const std::string& absolutePath) {
#if defined(GPIB_ADAPTER_TEST_ROOT)
  if (const char* root = std::getenv("GPIB_ADAPTER_TEST_ROOT"); root != nullptr && *root != '\0') {
    return root + absolutePath;
  }
#endif
  return absolutePath;
}

}  // namespace gpib_adapter

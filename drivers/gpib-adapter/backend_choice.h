// Which GPIB driver of the machine the adapter forwards to.
#pragma once

#include <memory>

#include "drivers/gpib-adapter/backend.h"

namespace gpib_adapter {

// linux-gpib, failing that NI-488.2; GPIB_ADAPTER_BACKEND=linux-gpib|ni
// allows only that one. When none can be used, one line on stderr tells the
// operator what to install, and the result is nullptr.
std::unique_ptr<Backend> ChooseBackend();

}  // namespace gpib_adapter

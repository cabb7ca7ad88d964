// Which GPIB driver of the machine the adapter forwards to.
#pragma once

#include <memory>

#include "drivers/gpib-adapter/backend.h"

namespace gpib_adapter {

// A Prologix-compatible controller whose port is named (GPIB_PROLOGIX, the
// settings file), else linux-gpib, else NI-488.2, else a Prologix controller
// found plugged in; GPIB_ADAPTER_BACKEND=linux-gpib|ni|prologix allows only
// that one. When none can be used, one line on stderr tells the operator
// what to install, and the result is nullptr.
std::unique_ptr<Backend> ChooseBackend();

}  // namespace gpib_adapter

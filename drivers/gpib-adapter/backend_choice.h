// Which GPIB driver of the machine the adapter forwards to.
#pragma once

#include <memory>
#include <string>

#include "drivers/gpib-adapter/backend.h"

namespace gpib_adapter {

struct BackendChoice {
  std::unique_ptr<Backend> backend;  // nullptr when none can be used
  // When there is none: the one line that tells the operator what to do.
  std::string advice;
};

// A VXI-11 LAN/GPIB gateway when one is named (GPIB_VXI11, the settings
// file): then nothing else is tried. Else a Prologix-compatible controller whose port is named (GPIB_PROLOGIX, the
// settings file), else linux-gpib, else NI-488.2, else a Prologix controller
// found plugged in; GPIB_ADAPTER_BACKEND=linux-gpib|ni|prologix allows only
// that one. When none can be used, one line on stderr names each library
// that was tried and the loader's reason.
BackendChoice ChooseBackend();

}  // namespace gpib_adapter

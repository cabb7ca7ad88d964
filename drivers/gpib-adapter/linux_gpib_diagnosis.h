// Why a call through linux-gpib failed, in one line of plain words with the
// command that mends it.
#pragma once

#include <optional>
#include <string>

#include "drivers/gpib-adapter/backend.h"

namespace gpib_adapter {

// For a driver error (EDVR) or a missing board (ENEB); nullopt for any other
// failure, or when the machine shows nothing wrong behind an ENEB. linux-gpib
// says little in its status: after any failed open of the board its count is
// EBADF, from the status query it makes on the board it could not open. So
// the machine is looked at in the order the library meets it: its
// configuration file, board 0 declared there, /dev/gpib0 and the kernel
// driver behind it, the permission to open it.
std::optional<std::string> DiagnoseLinuxGpibFailure(const CallStatus& failed);

}  // namespace gpib_adapter

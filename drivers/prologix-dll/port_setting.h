// Where the DLL finds its controller: GPIB_PROLOGIX (COM3, \\.\COM12, or
// HOST:PORT), else `port =` in prologix.conf beside GPIB-32.dll, with
// `baud =` from that file too (see drivers/prologix/settings_file.h).
#pragma once

#include <optional>
#include <string>

#include "drivers/prologix/endpoint.h"

namespace prologix_dll {

std::optional<prologix::Endpoint> NamedPort();
// The settings file beside the DLL, for messages.
std::string SettingsFilePath();

}  // namespace prologix_dll

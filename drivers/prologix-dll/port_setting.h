// Where the DLL finds its adapter: GPIB_PROLOGIX (COM3, \\.\COM12, or
// HOST:PORT), else `port =` in prologix.conf beside GPIB-32.dll, with
// `baud =` from that file too (see drivers/prologix/settings_file.h).
#pragma once

#include <optional>
#include <string>

#include "drivers/prologix/endpoint.h"
#include "drivers/prologix/settings_file.h"

namespace prologix_dll {

std::optional<prologix::Endpoint> NamedPort();
// The settings file beside the DLL, for messages.
std::string SettingsFilePath();
// Its settings, read afresh; its problems are told by NamedPort.
prologix::Settings Settings();
// An environment variable's value, empty when unset.
std::string Variable(const char* name);

}  // namespace prologix_dll

// Where the Prologix-compatible GPIB controller is, when the adapter is to
// use one: the port GPIB_PROLOGIX names (a tty such as /dev/ttyUSB0, or
// HOST:PORT), else the one the settings file names, or one found plugged in.
#pragma once

#include <optional>

#include "drivers/prologix/endpoint.h"

namespace gpib_adapter {

// GPIB_PROLOGIX, else `port =` in $XDG_CONFIG_HOME/nicolet2081/prologix.conf
// (~/.config when unset), else in /etc/nicolet2081/prologix.conf; `baud =`
// from the first of those files that sets it. A setting that cannot be used
// is told on stderr.
std::optional<prologix::Endpoint> NamedPrologixPort();

// A Prologix controller plugged in, found by its USB identity under
// /dev/serial/by-id/. Several are refused, with a line saying so.
std::optional<prologix::Endpoint> DetectedPrologixPort();

}  // namespace gpib_adapter

// Where the Prologix-compatible GPIB controller is, when the adapter is to
// use one: the port GPIB_PROLOGIX names (a tty such as /dev/ttyUSB0, or
// HOST:PORT), else the one the settings file names, or one found plugged in.
#pragma once

#include <optional>
#include <vector>

#include "drivers/prologix/endpoint.h"
#include "drivers/prologix/settings_file.h"

namespace gpib_adapter {

// What tells where the controller is, read once for one choice of a
// backend: GPIB_PROLOGIX and the settings files, `port =` and `baud =` in
// $XDG_CONFIG_HOME/nicolet2081/prologix.conf (~/.config when unset), then
// in /etc/nicolet2081/prologix.conf. A setting that cannot be used is told
// on stderr as the files are read.
class PrologixPorts {
 public:
  PrologixPorts();

  // GPIB_PROLOGIX, else the first file's port; `baud =` from the first file
  // that sets it.
  std::optional<prologix::Endpoint> Named() const;
  // A Prologix controller plugged in, found by its USB identity under
  // /dev/serial/by-id/. Several are refused, with a line saying so.
  std::optional<prologix::Endpoint> Detected() const;
  // The files' settings, first the user's, for the other kinds of adapter
  // they name (a VXI-11 gateway).
  const std::vector<prologix::Settings>& Files() const { return files_; }

 private:
  std::optional<prologix::Endpoint> WithBaudRate(std::optional<prologix::Endpoint> endpoint) const;

  std::vector<prologix::Settings> files_;
};

}  // namespace gpib_adapter

#include "drivers/gpib-adapter/backend_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drivers/gpib-adapter/prologix_port.h"

namespace gpib_adapter {

namespace {

constexpr char kVariable[] = "GPIB_ADAPTER_BACKEND";

void Say(const std::string& line) {
  std::fprintf(stderr, "libgpib-32.so: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

std::unique_ptr<Backend> ChooseBackend() {
  const char* value = std::getenv(kVariable);
  const std::string forced = value != nullptr ? value : "";
  std::string reason;
  if (forced == "linux-gpib") {
    if (auto backend = OpenLinuxGpib(reason)) return backend;
    Say(std::string(kVariable) + "=linux-gpib, but libgpib.so.0 cannot be used (" + reason +
        "): install linux-gpib (Debian package libgpib0)");
    return nullptr;
  }
  if (forced == "ni") {
    if (auto backend = OpenNi4882(reason)) return backend;
    Say(std::string(kVariable) + "=ni, but libni4882.so cannot be used (" + reason +
        "): install NI-488.2 for Linux from ni.com");
    return nullptr;
  }
  if (forced == "prologix") {
    if (auto port = NamedPrologixPort(); port || (port = DetectedPrologixPort())) return OpenPrologix(*port);
    Say(std::string(kVariable) +
        "=prologix, but no adapter is found: set GPIB_PROLOGIX to its port (/dev/ttyUSB0, "
        "or HOST:1234 for a GPIB-ETHERNET)");
    return nullptr;
  }
  if (!forced.empty()) {
    Say(std::string(kVariable) + "='" + forced + "' is neither linux-gpib, ni nor prologix; trying each");
  }
  if (auto port = NamedPrologixPort()) return OpenPrologix(*port);
  if (auto backend = OpenLinuxGpib(reason)) return backend;
  if (auto backend = OpenNi4882(reason)) return backend;
  if (auto port = DetectedPrologixPort()) return OpenPrologix(*port);
  Say("no GPIB driver found: install linux-gpib (libgpib.so.0, Debian package libgpib0) "
      "or NI-488.2 for Linux (libni4882.so, from ni.com)");
  return nullptr;
}

}  // namespace gpib_adapter

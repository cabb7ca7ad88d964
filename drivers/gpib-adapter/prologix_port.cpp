#include "drivers/gpib-adapter/prologix_port.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/gpib-adapter/adapter_message.h"
#include "drivers/gpib-adapter/machine_root.h"
#include "drivers/prologix/settings_file.h"

namespace gpib_adapter {

namespace {

constexpr char kPortVariable[] = "GPIB_PROLOGIX";
constexpr char kSystemSettings[] = "/etc/nicolet2081/prologix.conf";
constexpr char kSerialById[] = "/dev/serial/by-id";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string UserSettingsPath() {
  std::string base = Variable("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = Variable("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/nicolet2081/prologix.conf";
}

// A Prologix GPIB-USB names itself in its USB product string, which udev
// puts in the link's name: usb-Prologix_Prologix_GPIB-USB_Controller_...
bool LooksLikeAGpibAdapter(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("prologix") != std::string::npos || name.find("gpib") != std::string::npos;
}

}  // namespace

PrologixPorts::PrologixPorts() {
  for (const std::string& path : {UserSettingsPath(), OnThisMachine(kSystemSettings)}) {
    if (path.empty()) continue;
    files_.push_back(prologix::ReadSettingsFile(path));
    for (const std::string& problem : files_.back().problems) Tell(problem);
  }
}

std::optional<prologix::Endpoint> PrologixPorts::WithBaudRate(std::optional<prologix::Endpoint> endpoint) const {
  if (!endpoint) return endpoint;
  for (const auto& file : files_) {
    if (file.baudRate) {
      endpoint->baudRate = *file.baudRate;
      break;
    }
  }
  return endpoint;
}

std::optional<prologix::Endpoint> PrologixPorts::Named() const {
  if (const std::string port = Variable(kPortVariable); !port.empty()) {
    return WithBaudRate(prologix::ParseEndpoint(port));
  }
  for (const auto& file : files_) {
    if (file.port) return WithBaudRate(prologix::ParseEndpoint(*file.port));
  }
  return std::nullopt;
}

std::optional<prologix::Endpoint> PrologixPorts::Detected() const {
  const std::string folder = OnThisMachine(kSerialById);
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (LooksLikeAGpibAdapter(entry.path().filename().string())) found.push_back(entry.path().string());
  }
  if (found.empty()) return std::nullopt;
  std::sort(found.begin(), found.end());
  if (found.size() > 1) {
    std::string list;
    for (const auto& path : found) list += " " + path;
    Tell("several GPIB adapters are plugged in:" + list + "; set GPIB_PROLOGIX to the one to use");
    return std::nullopt;
  }
  return WithBaudRate(prologix::ParseEndpoint(found.front()));
}

}  // namespace gpib_adapter

#include "drivers/gpib-adapter/backend_choice.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/gpib-adapter/adapter_message.h"
#include "drivers/gpib-adapter/prologix_port.h"
#include "drivers/vxi11/gateway_setting.h"

namespace gpib_adapter {

namespace {

constexpr char kVariable[] = "GPIB_ADAPTER_BACKEND";
constexpr char kPrologixChoice[] = "prologix";

// The libraries of card drivers. A Prologix controller is not among them:
// looking for one opens a serial port, which resets an Arduino-based
// adapter, so it is never tried merely to give advice.
struct BackendKind {
  const char* choice;  // the value of GPIB_ADAPTER_BACKEND that allows only this one
  const char* name;    // how the operator knows it, with what it needs
  std::unique_ptr<Backend> (*open)(std::string& reason);
};

// In the order they are tried.
constexpr BackendKind kKinds[] = {
    {"linux-gpib", "linux-gpib (libgpib.so.0)", OpenLinuxGpib},
    {"ni", "NI-488.2 for Linux (libni4882.so)", OpenNi4882},
};

// "a, b or c" of one field of every kind, then `last` when given.
std::string Listed(const char* BackendKind::*field, const std::string& last = {}) {
  std::vector<std::string> items;
  for (const BackendKind& kind : kKinds) items.emplace_back(kind.*field);
  if (!last.empty()) items.push_back(last);
  std::string list;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) list += k + 1 == items.size() ? " or " : ", ";
    list += items[k];
  }
  return list;
}

std::string NoDriverAdvice() {
  return "No GPIB driver is installed: install " + Listed(&BackendKind::name) +
         ", or set GPIB_PROLOGIX to the port of a Prologix-compatible adapter, then try again.";
}

BackendChoice OnlyThe(const BackendKind& forced) {
  std::string reason;
  if (auto backend = forced.open(reason)) return {std::move(backend), {}};
  Tell(std::string(kVariable) + '=' + forced.choice + " allows only " + forced.name +
      ", which cannot be loaded: " + reason);
  // The operator may have forgotten the variable on a machine that has
  // another driver: that one is what to use.
  for (const BackendKind& other : kKinds) {
    std::string ignored;
    if (&other == &forced || !other.open(ignored)) continue;
    return {nullptr, std::string(kVariable) + '=' + forced.choice + " allows only " + forced.name +
                         ", which cannot be loaded, while " + other.name + " is installed: unset " + kVariable +
                         " (or set it to " + other.choice + "), then try again."};
  }
  return {nullptr, NoDriverAdvice()};
}

BackendChoice OnlyPrologix(const PrologixPorts& ports) {
  auto port = ports.Named();
  if (!port) port = ports.Detected();
  if (port) return {OpenPrologix(*port), {}};
  Tell(std::string(kVariable) + '=' + kPrologixChoice +
      " allows only a Prologix-compatible controller, and none is named or plugged in");
  return {nullptr,
          "Set GPIB_PROLOGIX to the adapter's port (/dev/ttyUSB0, or HOST:1234 for a GPIB-ETHERNET), or plug it "
          "in, then try again."};
}

}  // namespace

BackendChoice ChooseBackend() {
  // The settings files are read once, their problems told once.
  const PrologixPorts ports;
  // A gateway the operator named is the one meant: no card driver is loaded
  // and no serial port opened beside it.
  {
    const auto variable = [](const char* name) {
      const char* value = std::getenv(name);
      return std::string(value != nullptr ? value : "");
    };
    const vxi11::GatewaySetting gateway =
        vxi11::NamedGateway(variable(vxi11::kGatewayVariable), variable(vxi11::kLockWaitVariable), ports.Files());
    if (gateway.named) {
      if (gateway.gateway) return {OpenVxi11(*gateway.gateway, gateway.options), {}};
      Tell(gateway.problem);
      return {nullptr, gateway.problem};
    }
  }
  const char* value = std::getenv(kVariable);
  const std::string chosen = value != nullptr ? value : "";
  if (chosen == kPrologixChoice) return OnlyPrologix(ports);
  for (const BackendKind& kind : kKinds) {
    if (chosen == kind.choice) return OnlyThe(kind);
  }
  if (!chosen.empty()) {
    Tell(std::string(kVariable) + "='" + chosen + "' names none of " + Listed(&BackendKind::choice, kPrologixChoice) +
        "; trying each");
  }
  // A port the operator named is the one meant, whatever else is installed.
  if (auto port = ports.Named()) return {OpenPrologix(*port), {}};
  std::string reasons;
  for (const BackendKind& kind : kKinds) {
    std::string reason;
    if (auto backend = kind.open(reason)) return {std::move(backend), {}};
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  if (auto port = ports.Detected()) return {OpenPrologix(*port), {}};
  Tell("no GPIB driver can be loaded: " + reasons);
  return {nullptr, NoDriverAdvice()};
}

}  // namespace gpib_adapter

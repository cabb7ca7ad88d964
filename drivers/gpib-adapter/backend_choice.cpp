#include "drivers/gpib-adapter/backend_choice.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace gpib_adapter {

namespace {

constexpr char kVariable[] = "GPIB_ADAPTER_BACKEND";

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

void Say(const std::string& line) {
  std::fprintf(stderr, "libgpib-32.so: %s\n", line.c_str());
  std::fflush(stderr);
}

// "a, b or c" of one field of every kind.
std::string Listed(const char* BackendKind::*field) {
  std::string list;
  for (std::size_t k = 0; k < std::size(kKinds); ++k) {
    if (k > 0) list += k + 1 == std::size(kKinds) ? " or " : ", ";
    list += kKinds[k].*field;
  }
  return list;
}

std::string NoDriverAdvice() {
  return "No GPIB driver is installed: install " + Listed(&BackendKind::name) + ", then try again.";
}

BackendChoice OnlyThe(const BackendKind& forced) {
  std::string reason;
  if (auto backend = forced.open(reason)) return {std::move(backend), {}};
  Say(std::string(kVariable) + '=' + forced.choice + " allows only " + forced.name +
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

}  // namespace

BackendChoice ChooseBackend() {
  const char* value = std::getenv(kVariable);
  const std::string chosen = value != nullptr ? value : "";
  for (const BackendKind& kind : kKinds) {
    if (chosen == kind.choice) return OnlyThe(kind);
  }
  if (!chosen.empty()) {
    Say(std::string(kVariable) + "='" + chosen + "' names none of " + Listed(&BackendKind::choice) + "; trying each");
  }
  std::string reasons;
  for (const BackendKind& kind : kKinds) {
    std::string reason;
    if (auto backend = kind.open(reason)) return {std::move(backend), {}};
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  Say("no GPIB driver can be loaded: " + reasons);
  return {nullptr, NoDriverAdvice()};
}

}  // namespace gpib_adapter

#include "tests/support/simulator.h"

#include <cstdlib>
#include <cstring>

#include "tests/support/scratch_dir.h"

extern char** environ;

namespace testing_support {

SimulatorSettings::SimulatorSettings(const std::string& logPath) : logPath_(logPath) {
  ClearAll();
  Set("GPIBSIM_LOG", logPath);
}

SimulatorSettings::~SimulatorSettings() { ClearAll(); }

void SimulatorSettings::Set(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void SimulatorSettings::ClearAll() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "GPIBSIM_", 8) == 0) names.emplace_back(*entry, static_cast<std::size_t>(std::strchr(*entry, '=') - *entry));
  }
  for (const auto& name : names) unsetenv(name.c_str());
}

std::vector<std::string> SimulatorSettings::Log() const { return ReadTextLines(logPath_); }

std::vector<std::string> SimulatorSettings::Calls() const {
  std::vector<std::string> calls;
  for (const auto& line : Log()) {
    if (line != "load" && line != "unload") calls.push_back(line);
  }
  return calls;
}

std::vector<std::string> ExpectedTransferCalls() {
  std::vector<std::string> calls = {"ibdev 0 14 0 11 1 0", "ibclr 1"};
  calls.insert(calls.end(), 4096, "ibrd 1 7");
  calls.insert(calls.end(), {"ibdev 0 15 0 13 1 0", "ibclr 2", "ibwrt 2 4E30 2"});
  calls.insert(calls.end(), 27, "ibrd 1 1");
  calls.insert(calls.end(), {"ibclr 1", "ibclr 2", "ibonl 1 0", "ibonl 2 0"});
  return calls;
}

}  // namespace testing_support

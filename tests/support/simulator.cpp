/*
 * Drives the simulated instrument through environment variables named with the GPIBSIM_ prefix,
 * and reads back its log, a plain text file of one line per entry. Set writes straight into this
 * process's environment, so the settings reach programs started afterwards.
 */
#include "tests/support/simulator.h"

#include "tests/support/environment.h"
#include "tests/support/scratch_dir.h"

namespace testing_support {

SimulatorSettings::SimulatorSettings(const std::string& logPath) : logPath_(logPath) {
  ClearAll();
  // The log setting comes after ClearAll, which would otherwise remove it.
  Set("GPIBSIM_LOG", logPath);
}

SimulatorSettings::~SimulatorSettings() { ClearAll(); }

void SimulatorSettings::Set(const std::string& name, const std::string& value) {
  SetVariable(name, value);
}

void SimulatorSettings::ClearAll() {
  for (const auto& name : VariableNames()) {
    // rfind at position 0 is a prefix test.
    if (name.rfind("GPIBSIM_", 0) == 0) UnsetVariable(name);
  }
}

std::vector<std::string> SimulatorSettings::Log() const { return ReadTextLines(logPath_); }

std::vector<std::string> SimulatorSettings::Calls() const {
  std::vector<std::string> calls;
  for (const auto& line : Log()) {
    if (line != "load" && line != "unload") calls.push_back(line);
  }
  return calls;
}

// Counting the pieces gives 2 + 4096 + 3 + 27 + 4 = 4132 calls, in this exact order.
std::vector<std::string> ExpectedTransferCalls() {
  std::vector<std::string> calls = {"ibdev 0 14 0 11 1 0", "ibclr 1"};
  calls.insert(calls.end(), 4096, "ibrd 1 7");
  calls.insert(calls.end(), {"ibdev 0 15 0 13 1 0", "ibclr 2", "ibwrt 2 4E30 2"});
  calls.insert(calls.end(), 27, "ibrd 1 1");
  calls.insert(calls.end(), {"ibclr 1", "ibclr 2", "ibonl 1 0", "ibonl 2 0"});
  return calls;
}

}  // namespace testing_support

// Setting up the simulated instrument for a test, and reading back what
// the program said to it.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// Clears every GPIBSIM_ setting on construction and destruction, so each
// test starts from the simulator's defaults, and turns the call log on.
class SimulatorSettings {
 public:
  explicit SimulatorSettings(const std::string& logPath);
  ~SimulatorSettings();
  void Set(const std::string& name, const std::string& value);
  const std::string& LogPath() const { return logPath_; }
  // The logged entry calls, without the load and unload lines.
  std::vector<std::string> Calls() const;
  // Every logged line.
  std::vector<std::string> Log() const;

 private:
  static void ClearAll();
  std::string logPath_;
};

// The calls of one complete transfer, with the simulator's default handles.
std::vector<std::string> ExpectedTransferCalls();

}  // namespace testing_support

// Runs a program to its end, as a user's shell would, and collects what it
// printed and how it ended.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exitCode = -1;  // -1 when it ended by a signal
  int signal = 0;     // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

struct ProcessSetup {
  // Variables to set (a value) or remove (nullopt) on top of this
  // process's own environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDirectory;  // empty: this process's
  enum class Output {
    kFile,             // standard output into a file, read at the end
    kPipe,             // a pipe read while the program runs
    kPipeReaderGone,   // a pipe whose reading end is closed at once
  };
  Output output = Output::kFile;
  // Sends `signal` once at least `signalAfter` has passed and `signalWhen`
  // (when given, asked every few milliseconds) says so; then, when
  // `secondSignalAfter` is set, sends it again that much later.
  int signal = 0;
  std::chrono::milliseconds signalAfter{0};
  std::function<bool()> signalWhen;
  std::optional<std::chrono::milliseconds> secondSignalAfter;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessSetup& setup);

inline ProcessResult RunProcess(const std::vector<std::string>& argv,
                                const std::map<std::string, std::optional<std::string>>& environment = {}) {
  ProcessSetup setup;
  setup.environment = environment;
  return RunProcess(argv, setup);
}

}  // namespace testing_support

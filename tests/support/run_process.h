// Runs a program to its end, as a user's shell would, and collects what it
// printed and how it ended.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exitCode = -1;  // -1 when it ended by a signal
  std::string out;
  std::string err;
};

// `environment`: variables to set (a value) or remove (nullopt) on top of
// this process's own environment.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& environment = {});

}  // namespace testing_support

// This process's environment variables, which the simulated driver and the
// locale code read, changed for one test.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

void SetVariable(const std::string& name, const std::string& value);
void UnsetVariable(const std::string& name);
std::vector<std::string> VariableNames();

// The variable the system's loader searches for a library named without a
// folder, as the program names the driver.
const char* LibrarySearchVariable();

}  // namespace testing_support

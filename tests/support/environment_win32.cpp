// The C runtime's copy of the environment is the one getenv reads, in the
// program and in the driver alike; _putenv_s updates the system's copy too,
// which child processes inherit.
#include <stdlib.h>

#include <cstring>

#include "tests/support/environment.h"

namespace testing_support {

void SetVariable(const std::string& name, const std::string& value) {
  // An empty value would remove the variable, as there is no other way.
  _putenv_s(name.c_str(), value.c_str());
}

void UnsetVariable(const std::string& name) { _putenv_s(name.c_str(), ""); }

std::vector<std::string> VariableNames() {
  std::vector<std::string> names;
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry) {
    // Entries such as "=C:=C:\\" name a drive's current folder: not variables.
    const char* equals = std::strchr(*entry + 1, '=');
    if (equals != nullptr && **entry != '=') names.emplace_back(*entry, static_cast<std::size_t>(equals - *entry));
  }
  return names;
}

const char* LibrarySearchVariable() { return "PATH"; }

}  // namespace testing_support

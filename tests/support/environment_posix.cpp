#include <cstdlib>
#include <cstring>

#include "tests/support/environment.h"

extern char** environ;

namespace testing_support {

void SetVariable(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

void UnsetVariable(const std::string& name) { unsetenv(name.c_str()); }

std::vector<std::string> VariableNames() {
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (const char* equals = std::strchr(*entry, '=')) names.emplace_back(*entry, static_cast<std::size_t>(equals - *entry));
  }
  return names;
}

const char* LibrarySearchVariable() { return "LD_LIBRARY_PATH"; }

}  // namespace testing_support

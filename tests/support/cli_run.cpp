#include "tests/support/cli_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace testing_support {

const std::string& ReferenceRawExport(const std::string& cliPath,
                                      const std::map<std::string, std::optional<std::string>>& environment) {
  static const std::string bytes = [&] {
    ScratchDir dir;
    auto variables = environment;
    variables["GPIBSIM_LOG"] = std::nullopt;
    RunProcess({cliPath, "-r", dir / "reference.txt"}, variables);
    return ReadFileBytes(dir / "reference.txt");
  }();
  return bytes;
}

void ExpectCliReport(const std::string& err, const std::string& message, const std::string& output) {
  EXPECT_EQ(err.substr(0, message.size()), message);
  const std::string reason = err.substr(std::min(message.size(), err.size()));
  if (message.empty()) {
    EXPECT_EQ(reason, "");
  } else {
    EXPECT_EQ(reason.rfind("nicolet2081-cli: " + output + ": ", 0), 0u) << reason;
    EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << reason;
  }
}

}  // namespace testing_support

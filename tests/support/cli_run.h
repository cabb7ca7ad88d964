// What a run of nicolet2081-cli leaves for a test to check: the export it
// writes, and its report on standard error.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace testing_support {

// The raw export that the program at `cliPath` writes into a new file with
// the simulator's defaults, without its log, under `environment`: what a
// target that gets the export must hold. Made by one run, the first time.
const std::string& ReferenceRawExport(const std::string& cliPath,
                                      const std::map<std::string, std::optional<std::string>>& environment);

// Standard error `err` of a run into `output`: nothing after a complete
// transfer; after a failed one, the operator's `message` with its full stop
// and line end, then one line naming OUTPUT and the system's reason.
void ExpectCliReport(const std::string& err, const std::string& message, const std::string& output);

}  // namespace testing_support

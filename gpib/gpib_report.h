// The report of a failed driver call: four error boxes, then the end.
#pragma once

#include <cstdint>
#include <string>

namespace gpib {

// Shows the four boxes for the failed call named by `message`, takes
// DataDevice offline, unloads the driver and ends the program.
[[noreturn]] void ReportGpibError(const std::string& message);

// The texts of the four boxes, from the status values given.
std::string StatusSummaryText(const std::string& message, std::int32_t ibsta, std::int32_t iberr);
std::string StatusFlagsText(std::int32_t ibsta);
std::string ErrorCodeText(std::int32_t iberr);
std::string CountText(std::int32_t ibcntl);

}  // namespace gpib

#include "gpib/gpib_report.h"

#include <array>
#include <cstdio>

#include "gpib/failure_advice.h"
#include "gpib/gpib_binding.h"
#include "gpib/program_end.h"

namespace gpib {

namespace {

// Names of the status word's bits 15 down to 0.
constexpr std::array<const char*, 16> kFlagNames = {
    "ERR", "TMO", "END", "SRQI", "RQS", "SPOLL", "EVENT", "CMPL",
    "LOK", "REM", "CIC", "ATN", "TACS", "LACS", "DTAS", "DCAS"};

// Names of the error codes 0 to 20; the gaps have no name.
constexpr std::array<const char*, 21> kErrorNames = {
    "EDVR", "ECIC", "ENOL", "EADR", "EARG", "ESAC", "EABO",
    "ENEB", "EDMA", nullptr, "EOIP", "ECAP", "EFSO", nullptr,
    "EBUS", "ESTB", "ESRQ", nullptr, nullptr, nullptr, "ETAB"};

// The driver's own line when it offers one, else the program's table.
std::string AdviceForCurrentStatus() {
  // The status tells a cause only when the call set ERR: a read that merely
  // fell short leaves the error code at 0, and its count is a number of
  // bytes, not a system error.
  if (!GpibCallFailed()) return {};
  const auto driverAdvice =
      reinterpret_cast<FailureAdviceEntry>(FindDriverSymbol(Gpib.DriverLibrary, "gpib_failure_advice"));
  if (driverAdvice != nullptr) {
    if (const char* line = driverAdvice()) return line;
  }
  return FailureAdvice(CurrentIbsta(), CurrentIberr());
}

std::string UpperHex(std::uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value));
  return digits;
}

}  // namespace

std::string StatusSummaryText(const std::string& message, std::int32_t ibsta, std::int32_t iberr) {
  return message + "  ibsta = $" + UpperHex(static_cast<std::uint32_t>(ibsta)) +
         "  iberr = " + std::to_string(iberr);
}

std::string StatusFlagsText(std::int32_t ibsta) {
  std::string text = "ibsta ===> ";
  for (int bit = 15; bit >= 0; --bit) {
    if ((ibsta >> bit) & 1) {
      text += "  ";
      text += kFlagNames[15 - bit];
    }
  }
  return text;
}

std::string ErrorCodeText(std::int32_t iberr) {
  std::string text = "iberr ===> ";
  if (iberr >= 0 && iberr < static_cast<std::int32_t>(kErrorNames.size()) && kErrorNames[iberr] != nullptr) {
    text += "  ";
    text += kErrorNames[iberr];
  }
  return text;
}

std::string CountText(std::int32_t ibcntl) { return "ibcntl = " + std::to_string(ibcntl); }

void ReportGpibError(const std::string& message) {
  RunEndOfProgramCleanups();
  // Each box reads the status afresh; no driver call happens between them,
  // so all four show the values the failed call left.
  ShowDriverErrorBox(StatusSummaryText(message, CurrentIbsta(), CurrentIberr()));
  ShowDriverErrorBox(StatusFlagsText(CurrentIbsta()));
  ShowDriverErrorBox(ErrorCodeText(CurrentIberr()));
  ShowDriverErrorBox(CountText(CurrentIbcntl()));
  // The boxes speak the driver's language; an operator at a real card also
  // needs the likely cause and what to do about it.
  // The line goes to stderr for whoever reads it there, then to the front
  // end, whose operator may see no terminal at all.
  if (const std::string advice = AdviceForCurrentStatus(); !advice.empty()) {
    std::fprintf(stderr, "%s\n", advice.c_str());
    std::fflush(stderr);
    ShowDriverAdvice(advice);
  }
  // Release the instrument rather than leave it in remote.
  Gpib.ibonl(DataDevice, 0);
  UnloadGpibDriver();
  EndProgramAfterDriverFailure();
}

}  // namespace gpib

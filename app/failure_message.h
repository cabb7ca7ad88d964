// The message that the general error report shows for a failure, in UTF-8
// for either window. A conversion error quotes the instrument's own bytes,
// which are no UTF-8: they read in the characters of Windows-1252, the code
// page of the platform the instrument's program was written for, so that a
// byte 0xB0 shows as '°' rather than a replacement mark.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace app {

std::string FailureMessage(const std::exception& failure);

// What the report says for a failure that carries no message.
inline constexpr std::string_view kUnknownFailure = "Erreur inconnue";

// Runs `handler`; the message of a failure that leaves it goes to `report`,
// and the failure no further: neither toolkit can carry an exception
// through its event handling.
template <typename Handler, typename Report>
void RunReportingFailure(Handler&& handler, Report&& report) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    report(FailureMessage(failure));
  } catch (...) {
    report(std::string(kUnknownFailure));
  }
}

// `bytes` read as Windows-1252, in UTF-8. The five bytes that the code page
// leaves undefined read as the control characters of the same number, as
// Windows itself converts them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace app

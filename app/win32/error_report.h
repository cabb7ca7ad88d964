// The application's general error report: how a failure that leaves a
// command reaches the operator. An exception must not cross the system's
// code that calls the window procedure, so every handler runs inside
// RunGuarded.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "app/failure_message.h"

namespace app::win32 {

// A modal box owned by `owner`, captioned with the application title, stop
// icon, one OK, the message (UTF-8) followed by a full stop.
void ShowErrorReport(HWND owner, std::string_view message);

// Runs `handler`; a failure that leaves it is reported and goes no further.
template <typename Handler>
void RunGuarded(HWND owner, Handler&& handler) noexcept {
  RunReportingFailure(std::forward<Handler>(handler),
                      [owner](const std::string& message) { ShowErrorReport(owner, message); });
}

}  // namespace app::win32

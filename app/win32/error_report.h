// The application's general error report: how a failure that leaves a
// command reaches the operator. An exception must not cross the system's
// code that calls the window procedure, so every handler runs inside
// RunGuarded.
#pragma once

#include <windows.h>

#include <exception>
#include <string_view>
#include <utility>

namespace app::win32 {

// A modal box owned by `owner`, captioned with the application title, stop
// icon, one OK, the message (UTF-8) followed by a full stop.
void ShowErrorReport(HWND owner, std::string_view message);

// Runs `handler`; a failure that leaves it is reported and goes no further.
template <typename Handler>
void RunGuarded(HWND owner, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ShowErrorReport(owner, failure.what());
  } catch (...) {
    ShowErrorReport(owner, "Erreur inconnue");
  }
}

}  // namespace app::win32

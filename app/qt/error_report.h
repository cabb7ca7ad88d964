// The application's general error report: how a failure that leaves a
// command reaches the operator. Qt cannot carry an exception through its
// event handling, so every handler of the window runs inside RunGuarded.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>
#include <utility>

#include "app/failure_message.h"

namespace app::qt {

// A modal box captioned with the application title, stop icon, one OK, the
// message (UTF-8) followed by a full stop.
void ShowErrorReport(QWidget* owner, std::string_view message);

// Runs `handler`; a failure that leaves it is reported and goes no further.
template <typename Handler>
void RunGuarded(QWidget* owner, Handler&& handler) noexcept {
  RunReportingFailure(std::forward<Handler>(handler),
                      [owner](const std::string& message) { ShowErrorReport(owner, message); });
}

}  // namespace app::qt

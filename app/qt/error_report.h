// The application's general error report: how a failure that leaves a
// command reaches the operator. Qt cannot carry an exception through its
// event handling, so every handler of the window runs inside RunGuarded.
#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <utility>

namespace app::qt {

// A modal box captioned with the application title, stop icon, one OK, the
// message followed by a full stop.
void ShowErrorReport(QWidget* owner, const QString& message);

// What the report says for `failure`: its UTF-8 message, with the
// instrument's bytes that a conversion error names shown as Windows-1252.
QString FailureMessage(const std::exception& failure);

// Runs `handler`; a failure that leaves it is reported and goes no further.
template <typename Handler>
void RunGuarded(QWidget* owner, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ShowErrorReport(owner, FailureMessage(failure));
  } catch (...) {
    ShowErrorReport(owner, QStringLiteral("Erreur inconnue"));
  }
}

}  // namespace app::qt

// The signals by which a session or a terminal asks the window to end
// (SIGTERM, SIGHUP, and SIGINT from the terminal that started it), as the
// command line has them (stop_signals/), with the event loop woken up:
// `onRequest` then runs there, once per signal.
#pragma once

#include <QObject>
#include <functional>

namespace app::qt {

void WatchStopSignals(QObject* owner, std::function<void()> onRequest);

}  // namespace app::qt

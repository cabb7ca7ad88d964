// The signals by which a session or a terminal asks the window to end
// (SIGTERM, SIGHUP, and SIGINT from the terminal that started it). The
// handler only records the request for the running transfer and wakes the
// event loop; `onRequest` then runs there, once per signal. A second signal
// while the first is dealt with ends the program at once.
#pragma once

#include <QObject>
#include <functional>

namespace app::qt {

void WatchStopSignals(QObject* owner, std::function<void()> onRequest);

}  // namespace app::qt

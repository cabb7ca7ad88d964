#include "app/qt/stop_signals.h"

namespace app::qt {

// A Windows session that ends sends the window WM_QUERYENDSESSION and
// WM_CLOSE, which Qt turns into a close event: there is no signal to watch.
void WatchStopSignals(QObject*, std::function<void()>) {}

}  // namespace app::qt

// How the window's progress bar looks, and how that look turns a position
// into filled pixels.
#pragma once

#include <QProgressBar>
#include <QRect>

#include "app/progress_pixels.h"

namespace app::qt {

// Gives `bar` Qt's classic Windows style, which fills it in whole chunks of
// a few pixels: some 35 changes of the screen over a transfer, where a bar
// that fills pixel by pixel changes at each of its 300 pixels and the
// transfer waits for every change to be painted. The style belongs to the
// bar. Where Qt lacks that style the bar keeps the window's.
void GiveChunkedLook(QProgressBar& bar);

// Where the bar's style fills it: the bar less its frame.
QRect FillArea(const QProgressBar& bar);

// How the bar's style fills it: the classic Windows style in whole chunks,
// the others in proportion, rounded down.
ProgressScale ScaleOf(const QProgressBar& bar);

}  // namespace app::qt

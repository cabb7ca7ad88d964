// What the window shows while a transfer runs. The transfer keeps the event
// loop waiting until it ends, so every change is painted before the call
// returns instead of being left to the loop.
#pragma once

#include <QWidget>

#include "app/qt/progress_bar.h"
#include "transfer/transfer_feedback.h"

namespace app::qt {

class WindowFeedback final : public transfer::TransferFeedback {
 public:
  WindowFeedback(QWidget& window, TransferProgressBar& bar) : window_(window), bar_(bar) {}

  void RepaintNow() override;
  void ShowProgress(bool shown) override;
  void SetProgressPosition(int position) override;
  void SetBusyCursor(bool busy) override;

 private:
  QWidget& window_;
  TransferProgressBar& bar_;
};

}  // namespace app::qt

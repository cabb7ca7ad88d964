// What the window shows while a transfer runs. The transfer keeps the event
// loop waiting until it ends, so every change is painted before the call
// returns; the system's own events (paints, the window manager's ping, the
// session's requests) are let through now and then, while the keyboard and
// the mouse wait for the end of the transfer.
#pragma once

#include <QProgressBar>
#include <QWidget>

#include "app/message_pace.h"
#include "app/progress_pixels.h"
#include "transfer/transfer_feedback.h"

namespace app::qt {

class WindowFeedback final : public transfer::TransferFeedback {
 public:
  WindowFeedback(QWidget& window, QProgressBar& bar) : window_(window), bar_(bar) {}

  void RepaintNow() override;
  void ShowProgress(bool shown) override;
  void SetProgressPosition(int position) override;
  void SetBusyCursor(bool busy) override;

 private:
  QWidget& window_;
  QProgressBar& bar_;
  ProgressPixelGate pixels_;
  MessagePace pace_;
};

// Hands the waiting events that are neither keyboard nor mouse input, nor
// the window manager's request to close, to their receivers.
void LetSystemEventsThrough();

}  // namespace app::qt

// Progress of a transfer on a terminal, and the driver's error boxes as
// lines on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "gpib/program_end.h"
#include "transfer/transfer_feedback.h"

namespace cli {

class ConsoleFeedback final : public transfer::TransferFeedback, public gpib::DriverFailureUi {
 public:
  // `showBar`: draw the progress bar on `out` at all.
  ConsoleFeedback(std::FILE* out, bool showBar) : out_(out), showBar_(showBar) {}

  void RepaintNow() override {}
  void ShowProgress(bool shown) override;
  void SetProgressPosition(int position) override;
  void SetBusyCursor(bool) override {}

  void ShowErrorBox(const std::string& text) override;
  [[noreturn]] void EndProgram(int exitCode) override;

  // Takes the bar off the screen before any other message.
  void ClearBar();

 private:
  void Draw();

  std::FILE* out_;
  bool showBar_;
  bool barVisible_ = false;
  int position_ = 0;
  int drawnCells_ = -1;
};

}  // namespace cli

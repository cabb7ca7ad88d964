// A TransferFeedback that remembers what the transfer asked of the window.
#pragma once

#include <string>
#include <vector>

#include "transfer/transfer_feedback.h"

namespace testing_support {

class FeedbackRecorder final : public transfer::TransferFeedback {
 public:
  void RepaintNow() override { events.push_back("repaint"); }
  void ShowProgress(bool shown) override {
    progressShown = shown;
    events.push_back(shown ? "show progress" : "hide progress");
  }
  void SetProgressPosition(int position) override {
    // Positions must run 1, 2, 3, ... with nothing skipped.
    if (position != lastPosition + 1) positionsInOrder = false;
    lastPosition = position;
    ++positionCalls;
  }
  void SetBusyCursor(bool busy) override {
    cursorBusy = busy;
    events.push_back(busy ? "busy cursor" : "normal cursor");
  }

  std::vector<std::string> events;  // everything but the positions
  bool progressShown = false;
  bool cursorBusy = false;
  int lastPosition = 0;
  int positionCalls = 0;
  bool positionsInOrder = true;
};

}  // namespace testing_support

#pragma once

namespace transfer {

// What the front end shows while a transfer runs. A transfer never returns
// to the event loop until it ends, so each call must take visible effect
// before it returns.
class TransferFeedback {
 public:
  virtual void RepaintNow() = 0;
  virtual void ShowProgress(bool shown) = 0;
  // Position from 1 to kSampleCount.
  virtual void SetProgressPosition(int position) = 0;
  virtual void SetBusyCursor(bool busy) = 0;

 protected:
  ~TransferFeedback() = default;
};

}  // namespace transfer

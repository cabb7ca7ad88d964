#include "app/transfer_guard.h"

namespace app {

bool TransferGuard::CloseNow() {
  if (!running_) return true;
  closeRequested_ = true;
  return false;
}

bool TransferGuard::TakeCloseRequest() {
  if (running_) return false;
  const bool requested = closeRequested_;
  closeRequested_ = false;
  return requested;
}

}  // namespace app

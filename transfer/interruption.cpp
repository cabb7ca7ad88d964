#include "transfer/interruption.h"

#include <atomic>

namespace transfer {

namespace {
// Lock-free, so that a signal handler may store to it, and atomic, because
// a Windows console handler runs on a thread of its own.
std::atomic<int> requestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void RequestInterruption(int signalNumber) noexcept {
  int none = 0;
  requestedSignal.compare_exchange_strong(none, signalNumber);
}

int InterruptionSignal() noexcept { return requestedSignal.load(); }

void ClearInterruption() noexcept { requestedSignal.store(0); }

void StopIfInterrupted() {
  const int signalNumber = requestedSignal.load();
  if (signalNumber != 0) throw TransferInterrupted(signalNumber);
}

}  // namespace transfer

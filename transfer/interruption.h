// A request to stop the running transfer, made by a front end when the
// operator or the session asks the program to end (a signal, a console
// event). The request is only recorded here; the transfer looks at it after
// every driver call and stops there as a failed transfer, so the instrument
// is still released and the target kept. Nothing here handles signals.
#pragma once

#include "transfer/transfer_error.h"

namespace transfer {

// Safe to call from a signal handler: it stores the number and nothing else.
// The first request's number is kept.
void RequestInterruption(int signalNumber) noexcept;

// The number of the first request, 0 when none came.
int InterruptionSignal() noexcept;

// Forgets the request, for a program that goes on after one.
void ClearInterruption() noexcept;

// The exit code of a run ended by a request: 128 + its number.
inline int InterruptedExitCode(int signalNumber) { return 128 + signalNumber; }

class TransferInterrupted : public TransferError {
 public:
  explicit TransferInterrupted(int signalNumber)
      : TransferError("Transfert interrompu"), signal_(signalNumber) {}
  int Signal() const { return signal_; }

 private:
  int signal_;
};

// Throws TransferInterrupted when a request is pending.
void StopIfInterrupted();

}  // namespace transfer

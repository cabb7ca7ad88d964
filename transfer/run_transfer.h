#pragma once

#include "transfer/transfer_feedback.h"
#include "transfer/transfer_options.h"

namespace transfer {

// Fetches the stored waveform from the instrument and writes the export
// file. Returns after a complete transfer. A file or number failure throws
// a TransferError, after the instrument has been released and with the
// target file as it was; so does a stop request (TransferInterrupted),
// looked at after every driver call. A driver or bus failure is reported in error boxes
// and ends the program; then this never returns.
void RunTransfer(const TransferOptions& options, TransferFeedback& feedback);

}  // namespace transfer

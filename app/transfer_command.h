// The Transfer command, free of any toolkit: each window lends it its
// controls, its save dialog and its feedback, and does what the result asks.
#pragma once

#include <optional>
#include <string>

#include "app/transfer_guard.h"
#include "transfer/transfer_feedback.h"

namespace app {

// What the Transfer command reads from the window, and its save dialog.
class TransferControls {
 public:
  virtual int SeparatorItem() const = 0;  // the selected item of Separat
  // The text of Special, as bytes for the file; throws UnwritableTextError
  // when the file's encoding cannot hold it.
  virtual std::string SpecialText() const = 0;
  // The file chosen in the save dialog, named as the file calls take it,
  // or nothing when the operator cancels.
  virtual std::optional<std::string> ChooseOutputPath() = 0;
  virtual bool RawDataChecked() const = 0;      // CheckBox1
  virtual bool TwoChannelsChecked() const = 0;  // CheckBox2

 protected:
  ~TransferControls() = default;
};

// Button1Click: Special is read before the save dialog, since a separator
// that cannot be written is not worth choosing a file for; the other
// controls are read as they are once the dialog is confirmed, and the
// transfer runs with `guard` marking it as running. A cancelled dialog
// starts nothing. A failed transfer throws as RunTransfer does; a stop
// request does not: the result is its signal number, when one stopped the
// transfer or came while the instrument was being released, else 0.
int RunTransferCommand(TransferControls& controls, transfer::TransferFeedback& feedback, TransferGuard& guard);

}  // namespace app

// What the Transfer command hands to the transfer: the chosen file and the
// state of the controls at the moment the operator confirmed the dialog.
#pragma once

#include <string>

#include "transfer/transfer_options.h"

namespace app {

struct WindowChoices {
  int separatorItem = 0;    // the selected item of Separat
  std::string specialText;  // the text of Special, as bytes for the file (the locale's encoding on Linux, code page 1252 on Windows)
  bool rawData = false;     // CheckBox1
  bool twoChannels = false; // CheckBox2
};

// Throws std::out_of_range when `separatorItem` names no item.
transfer::TransferOptions MakeTransferOptions(std::string outputPath, const WindowChoices& choices);

}  // namespace app

#include "app/transfer_command.h"

#include "app/window_choices.h"
#include "app/window_layout.h"
#include "transfer/interruption.h"
#include "transfer/run_transfer.h"

namespace app {

int RunTransferCommand(TransferControls& controls, transfer::TransferFeedback& feedback, TransferGuard& guard) {
  const std::string specialText =
      controls.SeparatorItem() == kSpecialTextItem ? controls.SpecialText() : std::string();
  std::optional<std::string> outputPath = controls.ChooseOutputPath();
  if (!outputPath) return 0;
  WindowChoices choices;
  choices.separatorItem = controls.SeparatorItem();
  choices.specialText = specialText;
  choices.rawData = controls.RawDataChecked();
  choices.twoChannels = controls.TwoChannelsChecked();
  const transfer::TransferOptions options = MakeTransferOptions(std::move(*outputPath), choices);
  try {
    const TransferGuard::Running running(guard);
    transfer::RunTransfer(options, feedback);
  } catch (const transfer::TransferInterrupted& stopped) {
    return stopped.Signal();
  }
  return transfer::InterruptionSignal();
}

}  // namespace app

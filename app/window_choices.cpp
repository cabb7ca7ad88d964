#include "app/window_choices.h"

#include "app/window_layout.h"

namespace app {

transfer::TransferOptions MakeTransferOptions(std::string outputPath, const WindowChoices& choices) {
  transfer::TransferOptions options;
  options.OutputPath = std::move(outputPath);
  options.FieldSeparator = FieldSeparatorFor(choices.separatorItem, choices.specialText);
  options.RawData = choices.rawData;
  options.TwoChannels = choices.twoChannels;
  return options;
}

}  // namespace app

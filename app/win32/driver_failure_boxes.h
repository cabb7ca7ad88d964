// The driver's failure report in the window: its error boxes, then the end
// of the process from inside the transfer.
#pragma once

#include <string>

#include "gpib/program_end.h"

namespace app::win32 {

class DriverFailureBoxes final : public gpib::DriverFailureUi {
 public:
  void ShowErrorBox(const std::string& text) override;
  [[noreturn]] void EndProgram(int exitCode) override;
  // The advice in one more box, in the window's language.
  void ShowAdvice(const std::string& advice) override;
};

}  // namespace app::win32

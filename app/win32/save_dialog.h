// SaveDialog1: asks the operator for the export file's name. The window
// asks through SaveFileChooser, so that a test can answer in its place.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace app::win32 {

class SaveFileChooser {
 public:
  virtual ~SaveFileChooser() = default;
  // The full name of the file to write, in the system's ANSI code page as
  // the file calls take it, or nothing when the operator cancels or the
  // dialog cannot be shown.
  virtual std::optional<std::string> Execute(HWND owner) = 0;
};

// The system's save dialog (GetSaveFileNameA), saving "fichier texte
// (*.txt)": ".txt" is added to a name typed without an extension, an
// existing file is chosen without a question, and the dialog opens on the
// last file chosen in this run.
class SaveFileDialog final : public SaveFileChooser {
 public:
  std::optional<std::string> Execute(HWND owner) override;
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;  // the last one chosen; kept when a dialog is cancelled
};

// A "description|pattern|..." filter as the dialog takes it: each part
// ended by a NUL, the whole by a second one. UTF-8 in, ANSI code page out.
std::string DialogFilter(std::string_view filter);

}  // namespace app::win32

#include "app/win32/save_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "app/win32/wide_text.h"
#include "app/window_layout.h"

namespace app::win32 {

namespace {

// Room for the longest path the A file calls accept and more; a longer
// choice fails the dialog, which counts as a cancel.
constexpr std::size_t kNameCapacity = 4096;

}  // namespace

std::string DialogFilter(std::string_view filter) {
  std::string text;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    text += SystemAnsi(Wide(entry.description));
    text.push_back('\0');
    text += SystemAnsi(Wide(entry.pattern));
    text.push_back('\0');
  }
  text.push_back('\0');
  return text;
}

std::optional<std::string> SaveFileDialog::Execute(HWND owner) {
  // The A function, because the file calls of the transfer take their path
  // in the ANSI code page: the dialog hands it over in those bytes.
  const std::string filter = DialogFilter(kSaveFilter);
  const std::string extension(kSaveDefaultExtension);
  std::vector<char> name(kNameCapacity, '\0');
  fileName_.copy(name.data(), std::min(fileName_.size(), kNameCapacity - 1));

  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrDefExt = extension.c_str();
  // No overwrite prompt, no read-only box. The current folder stays where
  // it was: the driver library is searched there, and a folder the
  // operator saved into must not become a place it is loaded from.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameA(&dialog)) return std::nullopt;
  fileName_ = name.data();
  return fileName_;
}

}  // namespace app::win32

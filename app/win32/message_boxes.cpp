#include "app/win32/message_boxes.h"

#include <string>
#include <vector>

#include "app/win32/screen_centre.h"
#include "app/win32/wide_text.h"
#include "app/window_layout.h"

namespace app::win32 {

namespace {

// MessageBox centres a box on the work area of its owner's monitor; the
// program's boxes stand in the middle of the whole screen. The box is moved
// when it is first activated, before it is painted.
HHOOK centringHook = nullptr;

LRESULT CALLBACK CentreOnActivation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && centringHook != nullptr) {
    CentreOnScreen(reinterpret_cast<HWND>(wParam));
    UnhookWindowsHookEx(centringHook);
    centringHook = nullptr;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The static text of a box breaks lines at CR LF; a lone CR is not a line
// break everywhere.
std::wstring BoxLines(std::string_view text) {
  const std::vector<std::string> lines = MessageLines(text);
  std::string joined;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) joined += "\r\n";
    joined += lines[k];
  }
  return Wide(joined);
}

}  // namespace

void ShowMessageBox(HWND owner, BoxKind kind, std::string_view caption, std::string_view text) {
  const UINT icon = kind == BoxKind::kError ? MB_ICONERROR : MB_ICONINFORMATION;
  const UINT modality = owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL;
  if (centringHook == nullptr)
    centringHook = SetWindowsHookExW(WH_CBT, CentreOnActivation, nullptr, GetCurrentThreadId());
  MessageBoxW(owner, BoxLines(text).c_str(), Wide(caption).c_str(), MB_OK | icon | modality);
  if (centringHook != nullptr) {
    UnhookWindowsHookEx(centringHook);
    centringHook = nullptr;
  }
}

}  // namespace app::win32

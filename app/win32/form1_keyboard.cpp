// The window's keyboard. The dialog manager moves the focus (Tab, Shift+Tab,
// the arrows among the items of Separat). The window's own rules (app/)
// come first for the rest: the dialog manager would start a letter's search
// from the focus, and so cycle between "&A propos" and "&Autre", and would
// run the default button on Enter whichever push button has the focus. This
// file only turns the system's key messages into those rules and carries
// out what they say.
#include <algorithm>

#include "app/win32/form1.h"

namespace app::win32 {

namespace {

bool IsAsciiLetter(WPARAM character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool ControlHeld() { return GetKeyState(VK_CONTROL) < 0; }

// The key of a message, or nothing for a message that carries none of the
// keys the rules know.
std::optional<KeyStroke> StrokeOf(const MSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
      if (message.wParam == VK_RETURN) return KeyStroke{Key::kEnter, 0, false, ControlHeld()};
      if (message.wParam == VK_ESCAPE) return KeyStroke{Key::kEscape};
      return std::nullopt;
    // A letter comes as the character it types; with Control held that is
    // a control character, no letter.
    case WM_CHAR:
    case WM_SYSCHAR:
      if (!IsAsciiLetter(message.wParam)) return std::nullopt;
      return KeyStroke{Key::kLetter, static_cast<char>(message.wParam), message.message == WM_SYSCHAR, false};
    default:
      return std::nullopt;
  }
}

}  // namespace

void TForm1::Dispatch(MSG& message) {
  if (HandleKey(message)) return;
  if (window_ != nullptr && IsDialogMessageW(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool TForm1::HandleKey(const MSG& message) {
  if (window_ == nullptr || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
  const std::optional<KeyStroke> stroke = StrokeOf(message);
  if (!stroke) return false;
  const KeyAction action = KeyboardAction(*stroke, ControlOf(GetFocus()), [this](const MnemonicTarget& target) {
    HWND control = TargetWindow(target);
    return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
  });
  return CarryOut(action);
}

bool TForm1::CarryOut(const KeyAction& action) {
  HWND control = action.target.control == kControlCount ? nullptr : TargetWindow(action.target);
  switch (action.kind) {
    case KeyAction::Kind::kPassOn: return false;
    case KeyAction::Kind::kNothing: return true;
    case KeyAction::Kind::kClick:
      // The command runs as a click runs it; the focus stays where it was.
      SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
      return true;
    case KeyAction::Kind::kToggle:
      FocusControl(control);
      SendMessageW(control, BM_SETCHECK,
                   SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      return true;
    case KeyAction::Kind::kSelect:
      FocusControl(control);
      SetItemIndex(action.target.item);
      return true;
  }
  return false;
}

std::optional<ControlId> TForm1::ControlOf(HWND window) const {
  if (window == nullptr) return std::nullopt;
  if (std::find(items_.begin(), items_.end(), window) != items_.end()) return kSeparat;
  for (std::size_t id = 0; id < kControlCount; ++id)
    if (Control(static_cast<ControlId>(id)) == window) return static_cast<ControlId>(id);
  return std::nullopt;
}

HWND TForm1::TargetWindow(const MnemonicTarget& target) const {
  return target.item >= 0 ? SeparatItem(target.item) : Control(target.control);
}

}  // namespace app::win32

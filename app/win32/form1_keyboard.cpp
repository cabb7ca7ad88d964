// The window's keyboard. The dialog manager moves the focus (Tab, Shift+Tab,
// the arrows among the items of Separat) and swallows Escape. Two rules of
// the program it does not keep, so they come first: a letter goes to the
// first control in creation order that carries it (the dialog manager
// would start from the focus and so cycle between "&A propos" and
// "&Autre"), and Enter runs the push button that has the focus, else the
// default button, however the focus got there.
#include "app/win32/error_report.h"
#include "app/win32/form1.h"

namespace app::win32 {

namespace {

bool IsAsciiLetter(WPARAM character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

char UpperLetter(WPARAM character) {
  return static_cast<char>(character >= 'a' ? character - 'a' + 'A' : character);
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
  switch (message.message) {
    case WM_KEYDOWN: {
      if (message.wParam != VK_RETURN) return false;
      HWND focus = GetFocus();
      if (focus == Button1) {
        RunGuarded(window_, [this] { Button1Click(); });
      } else if (focus == Button3) {
        RunGuarded(window_, [this] { Button3Click(); });
      } else {
        RunGuarded(window_, [this] { Button2Click(); });
      }
      return true;
    }
    case WM_CHAR: {
      if (!IsAsciiLetter(message.wParam)) return false;
      // A letter typed into Special is text.
      HWND focus = GetFocus();
      if (focus != nullptr && (SendMessageW(focus, WM_GETDLGCODE, message.wParam,
                                            reinterpret_cast<LPARAM>(&message)) & DLGC_WANTCHARS))
        return false;
      return RunMnemonic(UpperLetter(message.wParam));
    }
    case WM_SYSCHAR:
      if (!IsAsciiLetter(message.wParam)) return false;
      // Alt with a letter that no control carries does nothing either.
      RunMnemonic(UpperLetter(message.wParam));
      return true;
    default:
      return false;
  }
}

bool TForm1::RunMnemonic(char letter) {
  const auto windowOf = [this](const MnemonicTarget& target) {
    return target.item >= 0 ? SeparatItem(target.item) : Control(target.control);
  };
  const auto target = FindMnemonicTarget(letter, [&](const MnemonicTarget& candidate) {
    HWND control = windowOf(candidate);
    return control != nullptr && IsWindowVisible(control) && IsWindowEnabled(control);
  });
  if (!target) return false;
  HWND control = windowOf(*target);
  switch (kControls[target->control].kind) {
    case ControlKind::kPushButton:
      // The command runs; the focus stays where it was.
      SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
      break;
    case ControlKind::kCheckBox:
      FocusControl(control);
      SendMessageW(control, BM_SETCHECK,
                   SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case ControlKind::kRadioGroup:
      FocusControl(control);
      SetItemIndex(target->item);
      break;
    case ControlKind::kProgressBar:
    case ControlKind::kTextBox:
      FocusControl(control);
      break;
  }
  return true;
}

}  // namespace app::win32

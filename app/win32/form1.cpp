#include "app/win32/form1.h"

#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "app/win32/error_report.h"
#include "app/win32/message_boxes.h"
#include "app/win32/resource_ids.h"
#include "app/win32/screen_centre.h"
#include "app/win32/wide_text.h"
#include "app/win32/window_feedback.h"
#include "app/transfer_command.h"
#include "gpib/gpib_binding.h"
#include "numbers/decimal_mark.h"

namespace app::win32 {

namespace {

// Control identifiers stay clear of IDOK and IDCANCEL, which the dialog
// manager sends for Enter and Escape.
constexpr int kFirstControlId = 100;
constexpr int kFirstItemId = 200;

constexpr DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = 0;

// A dialog with no controls of its own: the controls are created from the
// layout table in pixels, which a template's dialog units cannot express.
struct alignas(DWORD) EmptyDialogTemplate {
  DLGTEMPLATE head;
  WORD menu;
  WORD windowClass;
  WORD title;
};

int ControlIdOf(ControlId id) { return kFirstControlId + static_cast<int>(id); }

bool IsChecked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The dialog manager's Tab takes a radio group at its tab stop; the stop
// follows the selected item.
void MoveItemTabStop(const std::array<HWND, kSeparatorItems.size()>& items, int selected) {
  for (std::size_t k = 0; k < items.size(); ++k) {
    const LONG_PTR style = GetWindowLongPtrW(items[k], GWL_STYLE);
    const LONG_PTR wanted = static_cast<int>(k) == selected ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP));
    if (wanted != style) SetWindowLongPtrW(items[k], GWL_STYLE, wanted);
  }
}

// A settings change that came in during a transfer is read once the command
// is over, so that one export file uses one decimal mark throughout.
class SettingsReadAfterCommand {
 public:
  explicit SettingsReadAfterCommand(bool& changed) : changed_(changed) {}
  ~SettingsReadAfterCommand() {
    if (changed_) {
      changed_ = false;
      numbers::DecimalMark = numbers::ReadSystemDecimalMark();
    }
  }
  SettingsReadAfterCommand(const SettingsReadAfterCommand&) = delete;
  SettingsReadAfterCommand& operator=(const SettingsReadAfterCommand&) = delete;

 private:
  bool& changed_;
};

class Form1TransferControls final : public TransferControls {
 public:
  explicit Form1TransferControls(TForm1& form) : form_(form) {}

  int SeparatorItem() const override { return form_.ItemIndex(); }
  std::string SpecialText() const override { return Windows1252(WindowText(form_.Special)); }
  std::optional<std::string> ChooseOutputPath() override { return form_.SaveDialog1->Execute(form_.Handle()); }
  bool RawDataChecked() const override { return IsChecked(form_.CheckBox1); }
  bool TwoChannelsChecked() const override { return IsChecked(form_.CheckBox2); }

 private:
  TForm1& form_;
};

}  // namespace

TForm1::TForm1(std::unique_ptr<SaveFileChooser> saveDialog)
    : SaveDialog1(saveDialog ? std::move(saveDialog) : std::make_unique<SaveFileDialog>()) {
  EmptyDialogTemplate dialog{};
  dialog.head.style = kWindowStyle;
  dialog.head.dwExtendedStyle = kWindowExStyle;
  CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &dialog.head, nullptr, DialogProc,
                             reinterpret_cast<LPARAM>(this));
  if (window_ == nullptr) throw std::runtime_error("the window cannot be created");
  SetWindowTextW(window_, Wide(kWindowCaption).c_str());
  RECT outer{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  bigIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(NICOLET_ICON_RESOURCE), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(NICOLET_ICON_RESOURCE), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  if (bigIcon_ != nullptr) SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  if (smallIcon_ != nullptr) SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

TForm1::~TForm1() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

HWND TForm1::CreateControl(const wchar_t* windowClass, std::string_view caption, DWORD style, DWORD exStyle,
                           const Bounds& bounds, int id) {
  HWND control = CreateWindowExW(exStyle, windowClass, Wide(caption).c_str(), WS_CHILD | style, bounds.left,
                                 bounds.top, bounds.width, bounds.height, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw std::runtime_error("a control of the window cannot be created");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void TForm1::CreateControls() {
  font_ = CreateFontW(-kFontPixelHeight, 0, 0, 0, kFontBold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, Wide(kFontFamily).c_str());
  // Creation order is the dialog manager's tab order, as in the table. Every
  // control starts a group of its own, so that the arrow keys move only
  // among the items of Separat.
  for (std::size_t k = 0; k < kControls.size(); ++k) {
    const auto id = static_cast<ControlId>(k);
    const ControlSpec& spec = kControls[k];
    DWORD style = WS_GROUP | (spec.visible ? WS_VISIBLE : 0) | (spec.enabled ? 0 : WS_DISABLED) |
                  (spec.tabStop ? WS_TABSTOP : 0);
    HWND control = nullptr;
    switch (spec.kind) {
      case ControlKind::kPushButton:
        style |= spec.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        control = CreateControl(L"BUTTON", spec.caption, style, 0, spec.bounds, ControlIdOf(id));
        break;
      case ControlKind::kProgressBar:
        // Smooth: the fill grows by the pixel, so a position that moves no
        // pixel leaves nothing to paint.
        control = CreateControl(PROGRESS_CLASSW, "", style | PBS_SMOOTH, 0, spec.bounds, ControlIdOf(id));
        SendMessageW(control, PBM_SETRANGE32, kProgressMinimum, kProgressMaximum);
        break;
      case ControlKind::kCheckBox:
        control = CreateControl(L"BUTTON", spec.caption, style | BS_AUTOCHECKBOX, 0, spec.bounds, ControlIdOf(id));
        SendMessageW(control, BM_SETCHECK, spec.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case ControlKind::kRadioGroup:
        // The frame takes no focus; its items follow it as the group.
        control = CreateControl(L"BUTTON", spec.caption, (style & ~DWORD(WS_TABSTOP)) | BS_GROUPBOX, 0, spec.bounds,
                                ControlIdOf(id));
        for (std::size_t item = 0; item < kSeparatorItems.size(); ++item) {
          const DWORD itemStyle = WS_VISIBLE | BS_AUTORADIOBUTTON | (item == 0 ? WS_GROUP : 0) |
                                  (spec.enabled ? 0 : WS_DISABLED);
          items_[item] = CreateControl(L"BUTTON", kSeparatorItems[item].caption, itemStyle, 0,
                                       kSeparatorItems[item].bounds, kFirstItemId + static_cast<int>(item));
        }
        break;
      case ControlKind::kTextBox:
        control = CreateControl(L"EDIT", spec.caption, style | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, spec.bounds,
                                ControlIdOf(id));
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no limit of its own
        break;
    }
    this->*kControlFields[id] = control;
    if (spec.isDefault) SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(ControlIdOf(id)), 0);
  }

  SendMessageW(items_[kInitialSeparatorItem], BM_SETCHECK, BST_CHECKED, 0);
  MoveItemTabStop(items_, kInitialSeparatorItem);
  shownItem_ = kInitialSeparatorItem;
  EnableWindow(Special, SpecialEnabledFor(kInitialSeparatorItem));

  // Special lies on the row of the last item, which comes before it in tab
  // order and so above it on the screen: the item gives up that part of
  // itself, for the eye and the mouse alike.
  const Bounds& special = kControls[kSpecial].bounds;
  for (std::size_t item = 0; item < kSeparatorItems.size(); ++item) {
    const Bounds& own = kSeparatorItems[item].bounds;
    RECT overlap;
    const RECT a{own.left, own.top, own.left + own.width, own.top + own.height};
    const RECT b{special.left, special.top, special.left + special.width, special.top + special.height};
    if (!IntersectRect(&overlap, &a, &b)) continue;
    HRGN shape = CreateRectRgn(0, 0, own.width, own.height);
    HRGN hole = CreateRectRgn(overlap.left - own.left, overlap.top - own.top, overlap.right - own.left,
                              overlap.bottom - own.top);
    CombineRgn(shape, shape, hole, RGN_DIFF);
    DeleteObject(hole);
    SetWindowRgn(items_[item], shape, FALSE);  // the window owns the region now
  }
  AddTooltips();
}

void TForm1::AddTooltips() {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (tooltip_ == nullptr) return;
  for (std::size_t k = 0; k < kControls.size(); ++k) {
    if (kControls[k].tooltip.empty()) continue;
    std::wstring text = Wide(kControls[k].tooltip);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(static_cast<ControlId>(k)));
    tool.lpszText = text.data();  // copied by the tooltip
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

int TForm1::ItemIndex() const {
  for (std::size_t k = 0; k < items_.size(); ++k)
    if (IsChecked(items_[k])) return static_cast<int>(k);
  return -1;
}

void TForm1::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  for (std::size_t k = 0; k < items_.size(); ++k)
    SendMessageW(items_[k], BM_SETCHECK, static_cast<int>(k) == index ? BST_CHECKED : BST_UNCHECKED, 0);
  MoveItemTabStop(items_, index);
  if (index != shownItem_) RunGuarded(window_, [this] { SeparatClick(); });
}

void TForm1::Show() {
  if (!shownOnce_) CentreOnScreen(window_);
  ShowWindow(window_, SW_SHOW);
  if (!shownOnce_) FocusControl(Button1);
  shownOnce_ = true;
  UpdateWindow(window_);
}

void TForm1::FocusControl(HWND control) {
  // Through the dialog manager, which also moves the default button's frame.
  SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void TForm1::Button1Click() {
  const SettingsReadAfterCommand settings(settingsChangedInTransfer_);
  Form1TransferControls controls(*this);
  WindowFeedback feedback(window_, ProgressBar1);
  // Nothing asks this window to stop a transfer, so there is no stop
  // request to answer.
  RunTransferCommand(controls, feedback, guard_);
}

void TForm1::ButtonClicked(ControlId button) {
  const auto command = kCommands[button];
  guard_.RunCommand([&] { RunGuarded(window_, [&] { (this->*command)(); }); },
                    [this] {
                      if (window_ != nullptr) SendMessageW(window_, WM_CLOSE, 0, 0);
                    });
}

void TForm1::Button2Click() { SendMessageW(window_, WM_CLOSE, 0, 0); }

void TForm1::Button3Click() { ShowMessageBox(window_, BoxKind::kInformation, kAboutCaption, kAboutText); }

void TForm1::FormResize() {
  // The buttons keep their distance from the bottom of the client area,
  // as in the Qt window: a rule on the outer height would depend on how
  // thick the system draws the title bar and the frame.
  RECT client;
  GetClientRect(window_, &client);
  const int top = ButtonTop(client.bottom - client.top);
  for (const ControlId id : kButtonsPlacedOnResize) {
    HWND button = Control(id);
    RECT place;
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
    SetWindowPos(button, nullptr, place.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TForm1::FormClose() { gpib::UnloadGpibDriver(); }

void TForm1::SeparatClick() {
  shownItem_ = ItemIndex();
  EnableWindow(Special, SpecialEnabledFor(shownItem_));
}

void TForm1::SettingsChanged() {
  if (guard_.TransferRunning()) {
    settingsChangedInTransfer_ = true;
    return;
  }
  numbers::DecimalMark = numbers::ReadSystemDecimalMark();
}

INT_PTR CALLBACK TForm1::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* form = reinterpret_cast<TForm1*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    form->window_ = window;
    try {
      form->CreateControls();
    } catch (const std::exception&) {
      // The constructor finds no usable window and says so.
      DestroyWindow(window);
    }
    return FALSE;  // the focus is set when the window is shown
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, DWLP_USER));
  if (form == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    form->window_ = nullptr;
    return FALSE;
  }
  return form->HandleMessage(message, wParam, lParam);
}

INT_PTR TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (id == IDOK || id == IDCANCEL) return TRUE;  // Enter is the window's own; Escape does nothing
      if (code != BN_CLICKED) return FALSE;
      const int control = id - kFirstControlId;
      if (control >= 0 && control < static_cast<int>(kControlCount) &&
          kControls[static_cast<std::size_t>(control)].kind == ControlKind::kPushButton) {
        ButtonClicked(static_cast<ControlId>(control));
      } else if (id >= kFirstItemId && id < kFirstItemId + static_cast<int>(items_.size())) {
        MoveItemTabStop(items_, ItemIndex());
        if (ItemIndex() != shownItem_) RunGuarded(window_, [this] { SeparatClick(); });
      } else {
        return FALSE;
      }
      return TRUE;
    }
    case WM_CLOSE:
      // A close that comes with the system's messages during a transfer
      // (another program's, the system menu's when posted) waits for its end.
      if (!guard_.CloseNow()) return TRUE;
      RunGuarded(window_, [this] { FormClose(); });
      DestroyWindow(window_);
      return TRUE;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) RunGuarded(window_, [this] { FormResize(); });
      return FALSE;
    case WM_SETCURSOR:
      if (!BusyCursorShown()) return FALSE;
      SetCursor(ProgramCursor());
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_WININICHANGE:
      SettingsChanged();
      return FALSE;
    default:
      return FALSE;
  }
}

int RunMessageLoop(TForm1& form) {
  MSG message;
  while (form.IsOpen()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    form.Dispatch(message);
  }
  return 0;
}

}  // namespace app::win32

// The main window, a dialog of the system's own controls built from the
// shared control table. It only wires its controls to the commands: the
// work of a transfer is done by the transfer and the driver binding.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

#include "app/transfer_guard.h"
#include "app/win32/save_dialog.h"
#include "app/window_keyboard.h"
#include "app/window_layout.h"

namespace app::win32 {

class TForm1 {
 public:
  // `saveDialog`: who answers the save dialog; the system's by default.
  explicit TForm1(std::unique_ptr<SaveFileChooser> saveDialog = nullptr);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Button1 = nullptr;
  HWND Button2 = nullptr;
  HWND Button3 = nullptr;
  HWND ProgressBar1 = nullptr;
  std::unique_ptr<SaveFileChooser> SaveDialog1;
  HWND CheckBox1 = nullptr;
  HWND CheckBox2 = nullptr;
  HWND Separat = nullptr;  // the frame; its items are SeparatItem(k)
  HWND Special = nullptr;

  HWND Handle() const { return window_; }
  bool IsOpen() const { return window_ != nullptr; }
  // The window that stands for a control of the layout.
  HWND Control(ControlId id) const { return this->*kControlFields[id]; }
  HWND SeparatItem(int index) const { return items_[static_cast<std::size_t>(index)]; }
  HWND Tooltip() const { return tooltip_; }
  // The selected item of Separat, or -1.
  int ItemIndex() const;
  // Selects an item as the operator would; SeparatClick runs on a change.
  void SetItemIndex(int index);

  // Centred on the first showing, later showings keep the place; the focus
  // goes to the first control in tab order.
  void Show();

  // One message of the program's message loop: the window's own keys, then
  // the dialog manager's, then the normal dispatch.
  void Dispatch(MSG& message);

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void FormResize();
  void FormClose();
  void SeparatClick();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  HWND CreateControl(const wchar_t* windowClass, std::string_view caption, DWORD style, DWORD exStyle,
                     const Bounds& bounds, int id);
  void AddTooltips();
  // A click on one of the push buttons, however it came.
  void ButtonClicked(ControlId button);
  void SettingsChanged();
  bool HandleKey(const MSG& message);
  bool CarryOut(const KeyAction& action);
  // The control that `window` stands for, Separat for any of its items.
  std::optional<ControlId> ControlOf(HWND window) const;
  HWND TargetWindow(const MnemonicTarget& target) const;
  void FocusControl(HWND control);

  // The command of each push button, by its place in the layout.
  static constexpr std::array<void (TForm1::*)(), kControlCount> kCommands = {
      &TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button3Click};
  // The members that hold the controls, by their place in the layout.
  static constexpr std::array<HWND TForm1::*, kControlCount> kControlFields = {
      &TForm1::Button1,   &TForm1::Button2,   &TForm1::Button3, &TForm1::ProgressBar1,
      &TForm1::CheckBox1, &TForm1::CheckBox2, &TForm1::Separat, &TForm1::Special};

  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HFONT font_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::array<HWND, kSeparatorItems.size()> items_{};
  int shownItem_ = kInitialSeparatorItem;  // the selection SeparatClick last saw
  bool shownOnce_ = false;
  TransferGuard guard_;
  bool settingsChangedInTransfer_ = false;
};

// Runs the message loop until `form` has closed; the process's exit code.
int RunMessageLoop(TForm1& form);

}  // namespace app::win32

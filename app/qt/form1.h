// The main window. It only wires its controls to the commands: the work of
// a transfer is done by the transfer and the driver binding.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "app/qt/radio_group.h"
#include "app/qt/save_dialog.h"
#include "app/transfer_guard.h"
#include "app/window_keyboard.h"
#include "app/window_layout.h"

namespace app::qt {

class TForm1 final : public QWidget {
  Q_OBJECT

 public:
  // `saveDialog`: who answers the save dialog; Qt's file dialog by default.
  explicit TForm1(std::unique_ptr<SaveFileChooser> saveDialog = nullptr);
  ~TForm1() override;

  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  std::unique_ptr<SaveFileChooser> SaveDialog1;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  RadioGroup* Separat = nullptr;
  QLineEdit* Special = nullptr;

  // The widget that stands for a control of the layout.
  QWidget* Control(ControlId id) const { return controls_[id]; }

  // The operator's commands: Transfert, Quitter, A propos, and a choice of
  // separator.
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void SeparatClick();
  // The form's own events.
  void FormResize();
  void FormClose();

  // The session or the terminal asked the program to end (the request is
  // recorded in the core). Idle, the window closes as if Quitter had been
  // clicked; a running transfer sees the request itself and stops.
  void StopRequested();
  // What the program ends with once the window has closed: 0, or 128 + the
  // signal that stopped a transfer.
  int ExitCode() const { return exitCode_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  // A click on one of the push buttons, however it came.
  void ButtonClicked(ControlId button);
  bool HandleKey(QObject* receiver, const QKeyEvent& key);
  bool CarryOut(const KeyAction& action);
  // The control that `widget` stands for, Separat for any of its items.
  std::optional<ControlId> ControlOf(const QObject* widget) const;
  QWidget* TargetWidget(const MnemonicTarget& target) const;
  void CloseAfterInterruption(int signalNumber);

  std::array<QWidget*, kControlCount> controls_{};
  // The command of each push button, by its place in the layout.
  static constexpr std::array<void (TForm1::*)(), kControlCount> kCommands = {
      &TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button3Click};
  TransferGuard guard_;
  int exitCode_ = 0;
};

}  // namespace app::qt

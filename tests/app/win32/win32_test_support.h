// Helpers for driving the native window in-process under Wine: the message
// pump of the program, an answer for the next modal dialog, what a message
// box showed, a save dialog stand-in, scratch folders and the simulator's
// settings.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/form1.h"
#include "app/win32/save_dialog.h"
#include "tests/support/scratch_dir.h"

namespace win32_testing {

// Hands every waiting message to the window the way the program's loop does.
void Pump(app::win32::TForm1& form);

// Posts a key to the control that has the focus and pumps. `message` is
// WM_KEYDOWN (a virtual key), WM_CHAR or WM_SYSCHAR (a character, Alt held).
// `shift` holds Shift down meanwhile, as the dialog manager reads it.
void PressOnFocus(app::win32::TForm1& form, UINT message, WPARAM key, bool shift = false);

// The code under test waits for a modal dialog in its own message loop, so
// the answer comes from a thread timer that this loop dispatches: each new
// dialog of this thread is handed to `answer`, which must close it. A dialog
// still open `timeoutMs` after its answer is closed by force and counted as
// not answered, so that a wrong answer fails a test instead of hanging it.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(HWND)> answer, int timeoutMs = 5000);
  ~ModalAnswer();
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  int Answered() const { return stuck_ ? 0 : answered_; }
  bool Seen() const { return Answered() > 0; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Poll();

  std::function<void(HWND)> answer_;
  int timeoutMs_;
  UINT_PTR timer_ = 0;
  DWORD since_ = 0;
  HWND current_ = nullptr;
  std::vector<HWND> known_;
  int answered_ = 0;
  bool stuck_ = false;
};

// What a message box showed before it was closed.
struct SeenBox {
  std::wstring caption;
  std::wstring text;
  HICON icon = nullptr;
  std::vector<std::wstring> buttons;
  RECT frame{};
  bool ownerEnabled = true;  // the main window, while the box was shown
  HCURSOR cursor = nullptr;
};

// Reads a message box, then closes it with `key` (Return or Escape) as the
// operator would.
SeenBox ReadAndClose(HWND box, WPARAM key = VK_RETURN);

// The screen's middle for a window of that frame.
POINT CentredOrigin(const RECT& frame);

// Answers the window's save dialog with the names given, one per call; no
// name left means the operator cancelled.
class ScriptedChooser final : public app::win32::SaveFileChooser {
 public:
  explicit ScriptedChooser(std::vector<std::string> answers = {}) : answers_(std::move(answers)) {}
  std::optional<std::string> Execute(HWND) override;
  int calls = 0;

 private:
  std::vector<std::string> answers_;
};

// The bounds of a control in its parent's client area.
RECT ClientBounds(HWND control);

// A fresh folder per test and the file helpers: the suites' own.
using ScratchFolder = testing_support::ScratchDir;
using testing_support::ReadFileBytes;
using testing_support::SplitCrLfLines;
using testing_support::WriteFileBytes;

// The simulated driver's settings: every GPIBSIM_ variable cleared on
// construction and destruction, the call log turned on.
class Simulator {
 public:
  explicit Simulator(std::string logPath);
  ~Simulator();
  void Set(const std::string& name, const std::string& value);
  std::vector<std::string> Log() const;

 private:
  std::string logPath_;
};

}  // namespace win32_testing

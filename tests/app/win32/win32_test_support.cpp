/*
 * Test helpers that drive the program's window in-process. A global gtest environment holds the
 * start-up object for the whole run, and Pump and PressOnFocus feed queued messages through the
 * form. ModalAnswer spots new dialogs from a thread timer, so that a modal loop inside the code
 * under test can still be answered. ReadAndClose captures what a message box shows and then posts
 * a key to close it. Simulator clears and sets GPIBSIM_ environment variables and reads back the
 * simulated driver's log. The timer serves only the most recently constructed ModalAnswer.
 */
#include "tests/app/win32/win32_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include <memory>

#include "app/win32/startup.h"
#include "app/window_layout.h"

namespace win32_testing {

namespace {

// What the program sets up before its window: the common controls, the
// decimal mark, the driver's boxes.
class WindowStartUpEnvironment final : public testing::Environment {
 public:
  // Runs once before the first test; the start-up object then lives until TearDown after the last
  // one.
  void SetUp() override { startUp_ = std::make_unique<app::win32::WindowStartUp>(); }
  void TearDown() override { startUp_.reset(); }

 private:
  std::unique_ptr<app::win32::WindowStartUp> startUp_;
};

// Registered during static initialisation so it exists before any test runs; gtest takes ownership
// of the environment.
[[maybe_unused]] testing::Environment* const startUp =
    testing::AddGlobalTestEnvironment(new WindowStartUpEnvironment);

}  // namespace

void Pump(app::win32::TForm1& form) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (form.IsOpen()) {
      form.Dispatch(message);
    } else {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void PressOnFocus(app::win32::TForm1& form, UINT message, WPARAM key, bool shift) {
  BYTE before[256];
  GetKeyboardState(before);
  if (shift) {
    BYTE held[256];
    std::memcpy(held, before, sizeof held);
    // The high bit marks a key as down in the keyboard state array.
    held[VK_SHIFT] = 0x80;
    SetKeyboardState(held);
  }
  // Alt is down for a WM_SYSCHAR: bit 29 of its key data.
  const LPARAM data = message == WM_SYSCHAR ? (1 | (LPARAM(1) << 29)) : 1;
  HWND focus = GetFocus();
  // With no focused control the key goes to the form's own window.
  PostMessageW(focus != nullptr ? focus : form.Handle(), message, key, data);
  Pump(form);
  // Restored so that Shift does not stay held for later calls or tests.
  if (shift) SetKeyboardState(before);
}

namespace {

// The instance the timer callback serves: set by the constructor and cleared by the destructor.
ModalAnswer* running = nullptr;

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> ThreadWindows() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool IsDialogWindow(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  // "#32770" is the system dialog class used by message boxes and common dialogs; only visible,
  // enabled ones count.
  return std::wstring(name) == L"#32770" && IsWindowVisible(window) && IsWindowEnabled(window);
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

}  // namespace

ModalAnswer::ModalAnswer(std::function<void(HWND)> answer, int timeoutMs)
    : answer_(std::move(answer)), timeoutMs_(timeoutMs) {
  // Windows that exist now are not the dialog to answer.
  known_ = ThreadWindows();
  since_ = GetTickCount();
  running = this;
  // With no window the timer belongs to the thread, so any message loop running on it, modal ones
  // included, dispatches Tick every 10 ms.
  timer_ = SetTimer(nullptr, 0, 10, Tick);
}

ModalAnswer::~ModalAnswer() {
  KillTimer(nullptr, timer_);
  running = nullptr;
}

void CALLBACK ModalAnswer::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (running != nullptr) running->Poll();
}

void ModalAnswer::Poll() {
  if (current_ != nullptr) {
    if (!IsWindow(current_) || !IsWindowVisible(current_)) {
      current_ = nullptr;
    } else if (GetTickCount() - since_ > static_cast<DWORD>(timeoutMs_)) {
      // Once set, stuck_ makes Answered report 0 for the rest of this object's life.
      stuck_ = true;
      EndDialog(current_, IDCANCEL);
      DestroyWindow(current_);
      current_ = nullptr;
    }
    return;
  }
  for (HWND window : ThreadWindows()) {
    if (std::find(known_.begin(), known_.end(), window) != known_.end() || !IsDialogWindow(window)) continue;
    // Recorded so the same dialog is never handed to the answer twice.
    known_.push_back(window);
    current_ = window;
    since_ = GetTickCount();
    ++answered_;
    answer_(window);
    return;
  }
}

SeenBox ReadAndClose(HWND box, WPARAM key) {
  SeenBox seen;
  seen.caption = TextOf(box);
  GetWindowRect(box, &seen.frame);
  HWND owner = GetWindow(box, GW_OWNER);
  // A box without an owner counts as leaving it enabled.
  seen.ownerEnabled = owner == nullptr || IsWindowEnabled(owner);
  seen.cursor = GetCursor();
  for (HWND child : Children(box)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = ClassOf(child);
    if (_wcsicmp(kind.c_str(), L"Button") == 0) {
      seen.buttons.push_back(TextOf(child));
    } else if (_wcsicmp(kind.c_str(), L"Static") == 0) {
      // The icon static and the text static are told apart by STM_GETICON; the last non-empty text
      // static wins.
      const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
      if (icon != nullptr) {
        seen.icon = icon;
      } else if (!TextOf(child).empty()) {
        seen.text = TextOf(child);
      }
    }
  }
  HWND focus = GetFocus();
  // Posted, not sent, so the key arrives after this returns, through the dialog's own loop; a
  // focused button inside the box receives it.
  PostMessageW(focus != nullptr && IsChild(box, focus) ? focus : box, WM_KEYDOWN, key, 1);
  return seen;
}

POINT CentredOrigin(const RECT& frame) {
  return {app::CentredOrigin(GetSystemMetrics(SM_CXSCREEN), frame.right - frame.left),
          app::CentredOrigin(GetSystemMetrics(SM_CYSCREEN), frame.bottom - frame.top)};
}

std::optional<std::string> ScriptedChooser::Execute(HWND) {
  ++calls;
  // Every call is counted, including those that find no answer left and cancel.
  if (answers_.empty()) return std::nullopt;
  std::string answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

RECT ClientBounds(HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  // The RECT's two corners are converted as two points from screen to parent-client coordinates.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

namespace {

// The simulator is a DLL on the same C runtime, so it reads what _putenv_s
// writes.
void ClearSimulatorSettings() {
  std::vector<std::string> names;
  // Names are gathered first so that _putenv_s does not alter _environ while it is being walked.
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "GPIBSIM_", 8) == 0)
      names.emplace_back(*entry, static_cast<std::size_t>(std::strchr(*entry, '=') - *entry));
  }
  // An empty value makes _putenv_s remove the variable.
  for (const auto& name : names) _putenv_s(name.c_str(), "");
}

}  // namespace

Simulator::Simulator(std::string logPath) : logPath_(std::move(logPath)) {
  // Cleared first so a previous test's settings do not carry over.
  ClearSimulatorSettings();
  Set("GPIBSIM_LOG", logPath_);
}

Simulator::~Simulator() { ClearSimulatorSettings(); }

void Simulator::Set(const std::string& name, const std::string& value) { _putenv_s(name.c_str(), value.c_str()); }

std::vector<std::string> Simulator::Log() const {
  std::vector<std::string> lines;
  std::ifstream in(logPath_);
  for (std::string line; std::getline(in, line);) {
    // Strips the CR of CRLF endings; a missing log file yields no lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace win32_testing

// Transfers through the native window against the simulated GPIB-32.dll
// beside the test program: the system's save dialog answered by the test,
// the options taken from the controls, the progress bar and the cursor, the
// error report and the driver's boxes.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/driver_failure_boxes.h"
#include "app/win32/form1.h"
#include "app/win32/wide_text.h"
#include "app/win32/window_feedback.h"
#include "gpib/failure_advice.h"
#include "gpib/gpib_binding.h"
#include "numbers/decimal_mark.h"
#include "tests/app/win32/win32_test_support.h"

using app::win32::TForm1;
using win32_testing::ModalAnswer;
using win32_testing::Pump;
using win32_testing::ReadAndClose;
using win32_testing::ReadFileBytes;
using win32_testing::ScratchFolder;
using win32_testing::ScriptedChooser;
using win32_testing::SeenBox;
using win32_testing::Simulator;
using win32_testing::SplitCrLfLines;
using win32_testing::WriteFileBytes;

namespace {

class WindowTransferWin32Test : public testing::Test {
 protected:
  ScratchFolder dir_;
  ScratchFolder logs_;
  Simulator sim_{logs_ / "sim.log"};

  void Click(TForm1& form, HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
    Pump(form);
  }
};

// The name field of the system's save dialog: a plain edit, or the edit of
// a combo box, after the dialog's version.
HWND FileNameField(HWND dialog) {
  for (const int id : {edt1, cmb13}) {
    if (HWND field = GetDlgItem(dialog, id)) return field;
  }
  return nullptr;
}

// Types `name` into the save dialog and confirms it, or cancels; records
// what the dialog offered when it opened.
struct DialogAnswer {
  static DialogAnswer Typing(std::string name) {
    DialogAnswer answer;
    answer.typed = std::move(name);
    return answer;
  }
  std::string typed;
  bool cancel = false;
  std::wstring offeredName;
  bool sawField = false;

  void operator()(HWND dialog) {
    HWND field = FileNameField(dialog);
    sawField = field != nullptr;
    if (field != nullptr) offeredName = app::win32::WindowText(field);
    if (cancel || field == nullptr) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    SetWindowTextA(field, typed.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
};

struct SeparatorCase {
  const char* label;
  int item;
  const wchar_t* special;
  std::string separator;
};

const SeparatorCase kSeparatorCases[] = {
    {"Espace", 0, L"ignored", " "},
    {"Virgule", 1, L"ignored", ","},
    {"PointVirgule", 2, L"ignored", ";"},
    {"Tabulation", 3, L"ignored", "\t"},
    {"AutreEmpty", 4, L"", ""},
    {"AutreSeveralCharactersWithBlanks", 4, L" ; ", " ; "},
    {"AutreAccentedInWindows1252", 4, L"\u00e9\u20ac", "\xE9\x80"},
    // Only a selected Special is converted: its text is no concern otherwise.
    {"VirguleWhileSpecialHoldsTextOutsideWindows1252", 1, L"a\u0100b", ","},
};

void PrintTo(const SeparatorCase& c, std::ostream* out) { *out << c.label; }

class SeparatorFromTheControls : public WindowTransferWin32Test,
                                 public testing::WithParamInterface<SeparatorCase> {};

TEST_P(SeparatorFromTheControls, InTheFile) {
  const SeparatorCase& c = GetParam();
  const std::string target = dir_ / "wave.txt";
  TForm1 form(std::make_unique<ScriptedChooser>(std::vector<std::string>{target}));
  form.Show();
  // Special's text is set while it is enabled, then the item is chosen.
  form.SetItemIndex(4);
  SetWindowTextW(form.Special, c.special);
  form.SetItemIndex(c.item);
  SendMessageW(form.CheckBox1, BM_SETCHECK, BST_CHECKED, 0);
  Click(form, form.Button1);
  const auto lines = SplitCrLfLines(ReadFileBytes(target));
  ASSERT_EQ(lines.size(), std::size_t(7 + 4096));
  EXPECT_EQ(lines[0], "V-norm_bit" + c.separator + "1");
  EXPECT_EQ(lines[3], "V-zero" + c.separator + "+0000");
  EXPECT_EQ(lines[7].size(), std::size_t(5));  // one channel: one sample text per line
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Pump(form);
  EXPECT_EQ(sim_.Log().back(), "unload");
}

INSTANTIATE_TEST_SUITE_P(EveryItem, SeparatorFromTheControls, testing::ValuesIn(kSeparatorCases),
                         [](const testing::TestParamInfo<SeparatorCase>& info) { return std::string(info.param.label); });

struct RefusedCase {
  const char* label;
  const wchar_t* special;
  const wchar_t* named;  // the character the refusal names
};

const RefusedCase kRefusedCases[] = {
    {"FirstOfTwoAfterWritableOnes", L"a\u00e9\u0100b\u2192", L"\u0100"},
    {"ArrowAlone", L"\u2192", L"\u2192"},
    {"SurrogatePairNamedWhole", L";\U0001F600", L"\U0001F600"},
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.label; }

class SpecialOutsideWindows1252 : public WindowTransferWin32Test, public testing::WithParamInterface<RefusedCase> {};

// A character that code page 1252 cannot hold is refused before the save
// dialog, never replaced: nothing is asked, loaded or written.
TEST_P(SpecialOutsideWindows1252, IsRefusedBeforeTheDialog) {
  const RefusedCase& c = GetParam();
  auto chooser = std::make_unique<ScriptedChooser>(std::vector<std::string>{dir_ / "wave.txt"});
  ScriptedChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.Show();
  form.SetItemIndex(4);
  SetWindowTextW(form.Special, c.special);
  SeenBox box;
  {
    ModalAnswer answer([&](HWND modal) { box = ReadAndClose(modal); });
    Click(form, form.Button1);
    ASSERT_EQ(answer.Answered(), 1);
  }
  EXPECT_EQ(box.caption, L"Nicolet 2081");
  EXPECT_EQ(box.text, std::wstring(L"Le caract\u00e8re \u00ab ") + c.named +
                          L" \u00bb ne peut pas s'\u00e9crire dans le codage du syst\u00e8me (Windows-1252).");
  EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(box.ownerEnabled);
  EXPECT_EQ(answers->calls, 0);
  EXPECT_TRUE(sim_.Log().empty());
  EXPECT_TRUE(dir_.Entries().empty());
  EXPECT_TRUE(form.IsOpen());
  EXPECT_FALSE(app::win32::BusyCursorShown());
  EXPECT_FALSE(IsWindowVisible(form.ProgressBar1));
  EXPECT_EQ(app::win32::WindowText(form.Special), c.special);  // the operator's text stays to be mended
}

INSTANTIATE_TEST_SUITE_P(Special, SpecialOutsideWindows1252, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

TEST_F(WindowTransferWin32Test, WholeTransferThroughTheSystemSaveDialog) {
  TForm1 form;
  form.Show();
  SendMessageW(form.CheckBox1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(form.CheckBox2, BM_SETCHECK, BST_CHECKED, 0);
  form.SetItemIndex(2);
  const std::string expected = dir_ / "wave.txt";

  // A name typed without extension gets ".txt".
  DialogAnswer first = DialogAnswer::Typing(dir_ / "wave");
  {
    ModalAnswer answer(std::ref(first));
    Click(form, form.Button1);
    ASSERT_TRUE(answer.Seen());
  }
  ASSERT_TRUE(first.sawField);
  EXPECT_EQ(first.offeredName, L"");
  auto lines = SplitCrLfLines(ReadFileBytes(expected));
  ASSERT_EQ(lines.size(), std::size_t(7 + 2048));
  EXPECT_EQ(lines[6], "H-norm;1.0E-06");
  EXPECT_EQ(lines[7].size(), std::size_t(11));
  EXPECT_EQ(lines[7][5], ';');
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"wave.txt"});
  EXPECT_FALSE(app::win32::BusyCursorShown());
  EXPECT_FALSE(IsWindowVisible(form.ProgressBar1));
  EXPECT_EQ(SendMessageW(form.ProgressBar1, PBM_GETPOS, 0, 0), 4096);

  // The next time the dialog offers the same file, and confirming it
  // replaces the file without a question.
  WriteFileBytes(expected, "previous");
  SendMessageW(form.CheckBox2, BM_SETCHECK, BST_UNCHECKED, 0);
  DialogAnswer again = DialogAnswer::Typing("wave.txt");
  {
    ModalAnswer answer(std::ref(again));
    Click(form, form.Button1);
    ASSERT_EQ(answer.Answered(), 1);  // no second box asking to replace
  }
  EXPECT_EQ(again.offeredName, L"wave.txt");
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(expected)).size(), std::size_t(7 + 4096));

  // Cancelling changes nothing and keeps the remembered name.
  WriteFileBytes(expected, "kept");
  const auto logBefore = sim_.Log();
  DialogAnswer cancelled;
  cancelled.cancel = true;
  {
    ModalAnswer answer(std::ref(cancelled));
    Click(form, form.Button1);
    ASSERT_TRUE(answer.Seen());
  }
  EXPECT_EQ(cancelled.offeredName, L"wave.txt");
  EXPECT_EQ(ReadFileBytes(expected), "kept");
  EXPECT_EQ(sim_.Log(), logBefore);
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"wave.txt"});

  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Pump(form);
  const auto log = sim_.Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("ibrd 1 7")), 2 * 4096);
  // Every transfer loads the driver and closing the window undoes one load,
  // so the library is still held once here; let it go for the next tests.
  gpib::UnloadGpibDriver();
  EXPECT_EQ(sim_.Log().back(), "unload");
}

TEST_F(WindowTransferWin32Test, UnwritableTargetIsReportedAndTheWindowStays) {
  std::filesystem::create_directory(dir_ / "folder");
  TForm1 form(std::make_unique<ScriptedChooser>(std::vector<std::string>{dir_ / "folder"}));
  form.Show();
  SeenBox box;
  {
    ModalAnswer answer([&](HWND modal) { box = ReadAndClose(modal); });
    Click(form, form.Button1);
    ASSERT_TRUE(answer.Seen());
  }
  EXPECT_EQ(box.caption, L"Nicolet 2081");
  EXPECT_EQ(box.text, L"Acc\u00e8s au fichier refus\u00e9.");
  EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
  EXPECT_FALSE(box.ownerEnabled);
  EXPECT_TRUE(form.IsOpen());
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_FALSE(app::win32::BusyCursorShown());
  EXPECT_FALSE(IsWindowVisible(form.ProgressBar1));
  EXPECT_TRUE(sim_.Log().empty());
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"folder"});
}

TEST_F(WindowTransferWin32Test, ConversionFailureIsReportedWithCursorAndBarRestored) {
  const std::string target = dir_ / "wave.txt";
  WriteFileBytes(target, "previous");
  sim_.Set("GPIBSIM_HEADER", "110+00x0+00005.0E-031.0E-06");
  TForm1 form(std::make_unique<ScriptedChooser>(std::vector<std::string>{target}));
  form.Show();
  SeenBox box;
  bool busyWhileShown = true;
  bool barWhileShown = true;
  {
    ModalAnswer answer([&](HWND modal) {
      busyWhileShown = app::win32::BusyCursorShown();
      barWhileShown = IsWindowVisible(form.ProgressBar1);
      box = ReadAndClose(modal, VK_ESCAPE);
    });
    Click(form, form.Button1);
    ASSERT_TRUE(answer.Seen());
  }
  EXPECT_EQ(box.caption, L"Nicolet 2081");
  EXPECT_EQ(box.text, L"'+00x0' n'est pas une valeur enti\u00e8re correcte.");
  EXPECT_FALSE(busyWhileShown);
  EXPECT_FALSE(barWhileShown);
  EXPECT_EQ(ReadFileBytes(target), "previous");
  EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"wave.txt"});
  EXPECT_TRUE(form.IsOpen());
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Pump(form);
  EXPECT_EQ(sim_.Log().back(), "unload");
}

struct InstrumentBytesCase {
  const char* label;
  const char* header;
  const wchar_t* report;
};

void PrintTo(const InstrumentBytesCase& c, std::ostream* out) { *out << c.label; }

// The instrument's bytes that a conversion error quotes read as
// Windows-1252, not as a replacement mark.
const InstrumentBytesCase kInstrumentBytesCases[] = {
    {"DegreeSign", "11\\xB0+0000+00005.0E-031.0E-06", L"'\u00b0' n'est pas une valeur enti\u00e8re correcte."},
    {"EuroSignInANorm", "110+0000+00005.0E\\x80031.0E-06",
     L"'5.0E\u20ac03' n'est pas une valeur flottante correcte."},
};

class InstrumentBytesInAReport : public WindowTransferWin32Test,
                                 public testing::WithParamInterface<InstrumentBytesCase> {};

TEST_P(InstrumentBytesInAReport, ReadAsWindows1252) {
  sim_.Set("GPIBSIM_HEADER", GetParam().header);
  TForm1 form(std::make_unique<ScriptedChooser>(std::vector<std::string>{dir_ / "wave.txt"}));
  form.Show();
  SeenBox box;
  {
    ModalAnswer answer([&](HWND modal) { box = ReadAndClose(modal); });
    Click(form, form.Button1);
    ASSERT_TRUE(answer.Seen());
  }
  EXPECT_EQ(box.text, GetParam().report);
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Pump(form);
}

INSTANTIATE_TEST_SUITE_P(Header, InstrumentBytesInAReport, testing::ValuesIn(kInstrumentBytesCases),
                         [](const testing::TestParamInfo<InstrumentBytesCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(WindowTransferWin32Test, ClosingWithoutATransferUnloadsNothing) {
  auto chooser = std::make_unique<ScriptedChooser>();  // cancels
  ScriptedChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.Show();
  Click(form, form.Button1);
  EXPECT_EQ(answers->calls, 1);
  Click(form, form.Button2);
  EXPECT_FALSE(form.IsOpen());
  EXPECT_TRUE(sim_.Log().empty());
  EXPECT_TRUE(dir_.Entries().empty());
}

// Runs `atHalfway` once from inside a transfer: the moment the transfer
// moves the progress bar half way.
class Halfway {
 public:
  explicit Halfway(std::function<void()> atHalfway) : atHalfway_(std::move(atHalfway)) {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId());
  }
  ~Halfway() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  Halfway(const Halfway&) = delete;
  Halfway& operator=(const Halfway&) = delete;
  bool Reached() const { return reached_; }

 private:
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ != nullptr && !current_->reached_ && call->message == PBM_SETPOS &&
        call->wParam >= 2048) {
      current_->reached_ = true;
      current_->atHalfway_();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static Halfway* current_;
  std::function<void()> atHalfway_;
  HHOOK hook_ = nullptr;
  bool reached_ = false;
};
Halfway* Halfway::current_ = nullptr;

TEST_F(WindowTransferWin32Test, SettingsChangeDuringATransferWaitsForItsEnd) {
  const std::string target = dir_ / "wave.txt";
  TForm1 form(std::make_unique<ScriptedChooser>(std::vector<std::string>{target}));
  form.Show();
  SendMessageW(form.CheckBox1, BM_SETCHECK, BST_CHECKED, 0);  // raw: the mark plays no part
  numbers::DecimalMark = '#';
  char markRightAfter = 0;
  {
    const Halfway notice([&] {
      SendMessageW(form.Handle(), WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
      markRightAfter = numbers::DecimalMark;
    });
    Click(form, form.Button1);
    ASSERT_TRUE(notice.Reached());
  }
  EXPECT_EQ(markRightAfter, '#');
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(target)).size(), std::size_t(7 + 4096));
  // Read once the transfer is over.
  EXPECT_EQ(numbers::DecimalMark, numbers::ReadSystemDecimalMark());
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Pump(form);
}

// Answers the save dialog with `target` the first time and cancels after,
// noting each time whether the transfer had written its file by then.
class RecordingChooser final : public app::win32::SaveFileChooser {
 public:
  explicit RecordingChooser(std::string target) : target_(std::move(target)) {}
  std::optional<std::string> Execute(HWND) override {
    const bool first = askedAfterTheFile.empty();
    askedAfterTheFile.push_back(SplitCrLfLines(ReadFileBytes(target_)).size() == 7 + 4096);
    if (!first) return std::nullopt;
    return target_;
  }
  std::vector<bool> askedAfterTheFile;

 private:
  std::string target_;
};

// Alt+T as the keyboard types it, into the input queue of the window that
// has the focus.
void TypeAltT() {
  INPUT keys[4] = {};
  const WORD codes[4] = {VK_MENU, 'T', 'T', VK_MENU};
  for (int k = 0; k < 4; ++k) {
    keys[k].type = INPUT_KEYBOARD;
    keys[k].ki.wVk = codes[k];
    keys[k].ki.dwFlags = k < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  SendInput(4, keys, sizeof(INPUT));
}

// On a bus of 2 ms a call (some nine seconds a transfer) the window answers
// other programs within a second all along, as the system expects of a
// window that is not to be taken for hung; Alt+T typed meanwhile waits, and
// opens the save dialog once the transfer has ended.
TEST_F(WindowTransferWin32Test, AnswersDuringATransferWhileKeysWait) {
  sim_.Set("GPIBSIM_LATENCY_US", "2000");
  const std::string target = dir_ / "wave.txt";
  auto chooser = std::make_unique<RecordingChooser>(target);
  RecordingChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.Show();
  Pump(form);
  SetForegroundWindow(form.Handle());
  const auto readsDone = [this] {
    const auto log = sim_.Log();
    return std::count(log.begin(), log.end(), std::string("ibrd 1 7"));
  };
  struct Answer {
    bool answered;
    DWORD tookMs;
    std::ptrdiff_t readsDone;
  };
  std::vector<Answer> seen;
  std::thread otherProgram([&] {
    const DWORD start = GetTickCount();
    while (readsDone() == 0 && GetTickCount() - start < 60000) Sleep(10);
    for (int k = 0; k < 3; ++k) {
      DWORD_PTR result = 0;
      const DWORD sent = GetTickCount();
      const bool answered = SendMessageTimeoutW(form.Handle(), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
      seen.push_back({answered, GetTickCount() - sent, readsDone()});
      if (k == 0) TypeAltT();
      Sleep(300);
    }
  });
  Click(form, form.Button1);
  otherProgram.join();
  Pump(form);
  ASSERT_EQ(seen.size(), 3u);
  for (const Answer& answer : seen) {
    EXPECT_TRUE(answer.answered) << "after " << answer.readsDone << " reads";
    EXPECT_LE(answer.tookMs, 1000u);
    EXPECT_GT(answer.readsDone, 0);
    EXPECT_LT(answer.readsDone, 4096) << "the reads were over before the message could test the window";
  }
  EXPECT_EQ(answers->askedAfterTheFile, (std::vector<bool>{false, true}));
  EXPECT_EQ(sim_.Log().back(), "ibonl 2 0");  // the dialog came after the instrument was released
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  Pump(form);
}

// What other programs post in the middle of a transfer: a click on a
// button starts nothing, and a close (taskkill's WM_CLOSE, the system
// menu's) comes after the transfer has ended, its file written and the
// instrument released.
TEST_F(WindowTransferWin32Test, RequestsDuringATransferWaitForItsEnd) {
  sim_.Set("GPIBSIM_LATENCY_US", "300");
  const std::string target = dir_ / "wave.txt";
  auto chooser = std::make_unique<ScriptedChooser>(std::vector<std::string>{target, target});
  ScriptedChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.Show();
  SeenBox box;
  {
    ModalAnswer answer([&](HWND modal) { box = ReadAndClose(modal); });
    const Halfway requests([&] {
      for (HWND button : {form.Button3, form.Button1})
        PostMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
      PostMessageW(form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    Click(form, form.Button1);
    ASSERT_TRUE(requests.Reached());
    EXPECT_FALSE(answer.Seen()) << app::win32::Utf8(box.text);
  }
  EXPECT_EQ(answers->calls, 1);
  EXPECT_FALSE(form.IsOpen());
  EXPECT_EQ(SplitCrLfLines(ReadFileBytes(target)).size(), std::size_t(7 + 4096));
  const auto log = sim_.Log();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()),
            (std::vector<std::string>{"ibclr 1", "ibclr 2", "ibonl 1 0", "ibonl 2 0", "unload"}));
}

// The bar's pixels as they are on the screen now.
std::vector<COLORREF> BarPixels(HWND bar) {
  RECT client;
  GetClientRect(bar, &client);
  HDC screen = GetDC(bar);
  std::vector<COLORREF> pixels;
  for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(screen, x, client.bottom / 2));
  ReleaseDC(bar, screen);
  return pixels;
}

// The bar as the operator sees it: every position on the screen before
// the transfer goes on, the picture that a whole paint at that position
// draws; hidden at the end, and empty again at the next transfer's start.
TEST_F(WindowTransferWin32Test, ProgressIsPaintedBeforeEachPositionReturns) {
  TForm1 form;
  form.Show();
  Pump(form);
  HWND bar = form.ProgressBar1;
  for (int transfer = 1; transfer <= 2; ++transfer) {
    app::win32::WindowFeedback feedback(form.Handle(), bar);
    feedback.ShowProgress(true);
    EXPECT_TRUE(IsWindowVisible(bar));
    RECT pending;
    EXPECT_FALSE(GetUpdateRect(bar, &pending, FALSE));
    const std::vector<COLORREF> atStart = BarPixels(bar);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    ASSERT_EQ(BarPixels(bar), atStart) << "transfer " << transfer << " does not start from an empty bar";
    std::vector<COLORREF> last = atStart;
    for (int position = 1; position <= 4096; ++position) {
      feedback.SetProgressPosition(position);
      if (GetUpdateRect(bar, &pending, FALSE)) FAIL() << "position " << position << " left to the message loop";
      if (position % 97 != 0 && position != 4096) continue;
      // What is on the screen is what a whole paint at the position draws.
      const std::vector<COLORREF> painted = BarPixels(bar);
      const LRESULT given = SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
      InvalidateRect(bar, nullptr, TRUE);
      UpdateWindow(bar);
      ASSERT_EQ(BarPixels(bar), painted) << "at position " << position;
      SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(given), 0);
      UpdateWindow(bar);
      last = painted;
    }
    EXPECT_NE(last, atStart);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 4096);
    feedback.ShowProgress(false);
    EXPECT_FALSE(IsWindowVisible(bar));
  }
}

TEST_F(WindowTransferWin32Test, BusyCursorOverTheWindowAndItsControls) {
  TForm1 form;
  form.Show();
  app::win32::WindowFeedback feedback(form.Handle(), form.ProgressBar1);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  feedback.SetBusyCursor(true);
  EXPECT_EQ(GetCursor(), wait);
  SetCursor(nullptr);
  // Over a control the system asks its parent first, as the mouse would.
  SendMessageW(form.CheckBox1, WM_SETCURSOR, reinterpret_cast<WPARAM>(form.CheckBox1), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), wait);
  feedback.SetBusyCursor(false);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  SetCursor(nullptr);
  SendMessageW(form.CheckBox1, WM_SETCURSOR, reinterpret_cast<WPARAM>(form.CheckBox1), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), wait);
}

// One of the driver's boxes, shown by `show` over the shown window in the
// middle of a transfer, under its wait cursor, then read and closed with
// `key`.
struct DriverBoxSeen {
  bool seen = false;
  SeenBox box;
  bool windowEnabledWhileShown = true;
  bool windowEnabledAfter = false;
};

DriverBoxSeen ShowDuringATransfer(TForm1& form, const std::function<void()>& show, WPARAM key) {
  DriverBoxSeen result;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  {
    ModalAnswer answer([&](HWND modal) {
      result.windowEnabledWhileShown = IsWindowEnabled(form.Handle());
      result.box = ReadAndClose(modal, key);
    });
    // A box holds this call until the answer closes it.
    show();
    result.seen = answer.Seen();
  }
  result.windowEnabledAfter = IsWindowEnabled(form.Handle());
  return result;
}

// A box that the screen's middle holds, the arrow over it, the window
// disabled meanwhile and enabled again after.
void ExpectModalCentredUnderTheArrow(const DriverBoxSeen& shown) {
  const POINT centre = win32_testing::CentredOrigin(shown.box.frame);
  EXPECT_EQ(shown.box.frame.left, centre.x);
  EXPECT_EQ(shown.box.frame.top, centre.y);
  EXPECT_EQ(shown.box.cursor, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_FALSE(shown.windowEnabledWhileShown);
  EXPECT_TRUE(shown.windowEnabledAfter);
}

class DriverErrorBox : public WindowTransferWin32Test, public testing::WithParamInterface<WPARAM> {};

TEST_P(DriverErrorBox, ModalCentredStopIconOneOk) {
  TForm1 form;
  form.Show();
  app::win32::DriverFailureBoxes boxes;
  const DriverBoxSeen shown =
      ShowDuringATransfer(form, [&] { boxes.ShowErrorBox("ibsta ===>   ERR  TMO\rsecond line"); }, GetParam());
  ASSERT_TRUE(shown.seen);
  EXPECT_EQ(shown.box.caption, L"Erreur");
  EXPECT_EQ(shown.box.icon, LoadIconW(nullptr, IDI_ERROR));
  EXPECT_EQ(shown.box.text, L"ibsta ===>   ERR  TMO\r\nsecond line");
  EXPECT_EQ(shown.box.buttons, std::vector<std::wstring>{L"OK"});
  ExpectModalCentredUnderTheArrow(shown);
}

INSTANTIATE_TEST_SUITE_P(ClosedBy, DriverErrorBox, testing::Values(WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)),
                         [](const testing::TestParamInfo<WPARAM>& info) {
                           return std::string(info.param == VK_RETURN ? "Return" : "Escape");
                         });

// The box after the four: the advice line in the window's language.
struct AdviceCase {
  const char* name;
  std::string advice;  // the English line
  WPARAM key;
  std::wstring shown;  // the box's text; empty: no box
};

class DriverAdviceBox : public WindowTransferWin32Test, public testing::WithParamInterface<AdviceCase> {};

TEST_P(DriverAdviceBox, InformationBoxInFrenchOrNone) {
  const AdviceCase& c = GetParam();
  TForm1 form;
  form.Show();
  app::win32::DriverFailureBoxes boxes;
  const DriverBoxSeen shown = ShowDuringATransfer(form, [&] { boxes.ShowAdvice(c.advice); }, c.key);
  ASSERT_EQ(shown.seen, !c.shown.empty());
  if (c.shown.empty()) return;
  EXPECT_EQ(shown.box.caption, L"Information");
  EXPECT_EQ(shown.box.icon, LoadIconW(nullptr, IDI_INFORMATION));
  EXPECT_EQ(shown.box.text, c.shown);
  EXPECT_EQ(shown.box.buttons, std::vector<std::wstring>{L"OK"});
  ExpectModalCentredUnderTheArrow(shown);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DriverAdviceBox,
    testing::Values(
        AdviceCase{"NoListenerByReturn", gpib::kAdviceNoListener, VK_RETURN,
                   L"Aucun instrument ne r\u00e9pond \u00e0 l'adresse GPIB 14 : v\u00e9rifier que le Nicolet 2081 "
                   L"est allum\u00e9, r\u00e9gl\u00e9 sur l'adresse 14, et que le c\u00e2ble GPIB est branch\u00e9 "
                   L"aux deux bouts."},
        AdviceCase{"NoBoardByEscape", gpib::kAdviceNoBoard, VK_ESCAPE,
                   L"Il n'y a pas de carte GPIB 0 : v\u00e9rifier que la carte est en place et que l'utilitaire de "
                   L"configuration de son pilote (NI MAX pour une carte National Instruments) la montre comme GPIB0, "
                   L"puis recommencer."},
        AdviceCase{"PortCarriedOver", "COM7 is in use by another program: close it (a serial terminal, another copy "
                   "of this program) and try again", VK_RETURN,
                   L"COM7 est utilis\u00e9 par un autre programme : fermer celui-ci (un terminal s\u00e9rie, une "
                   L"autre copie de ce programme) et recommencer."},
        AdviceCase{"UnknownLineAsItIs", "The gateway at 192.0.2.7 knows no instrument gpib0,14.", VK_RETURN,
                   L"The gateway at 192.0.2.7 knows no instrument gpib0,14."},
        AdviceCase{"NoAdviceNoBox", "", VK_RETURN, L""}),
    [](const testing::TestParamInfo<AdviceCase>& info) { return std::string(info.param.name); });

}  // namespace

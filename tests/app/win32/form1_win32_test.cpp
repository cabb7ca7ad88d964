// The native window as the operator meets it: its controls, its keyboard,
// its About box, where it stands, and the settings-change notice. The
// expected values are written out here, not read from the window's tables,
// so that a wrong table shows.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/win32/form1.h"
#include "app/win32/resource_ids.h"
#include "app/win32/wide_text.h"
#include "numbers/decimal_mark.h"
#include "tests/app/win32/win32_test_support.h"

using app::win32::TForm1;
using win32_testing::ClientBounds;
using win32_testing::ModalAnswer;
using win32_testing::PressOnFocus;
using win32_testing::Pump;
using win32_testing::ReadAndClose;
using win32_testing::ScriptedChooser;
using win32_testing::SeenBox;

namespace {

std::wstring Text(HWND window) { return app::win32::WindowText(window); }
// BM_GETCHECK can also report BST_INDETERMINATE, which this counts as unchecked, so only a fully
// checked box passes.
bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
LONG_PTR Style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }

// A window shown with a save dialog stand-in that cancels and counts.
struct ShownForm {
  // The raw pointer is taken before the move, because after std::move the unique_ptr answers is
  // empty; tests read chooser->calls through it to count save dialogs.
  ShownForm() {
    auto answers = std::make_unique<ScriptedChooser>();
    chooser = answers.get();
    form = std::make_unique<TForm1>(std::move(answers));
    form->Show();
    Pump(*form);
  }
  ScriptedChooser* chooser = nullptr;
  std::unique_ptr<TForm1> form;

  // "Separat.k" for an item, else the control's name.
  HWND Find(const std::string& name) const {
    // rfind(prefix, 0) == 0 is a starts-with test, and substr(8) drops the eight characters of
    // "Separat.", so "Separat.3" gives item 3; the bare "Separat" has no dot and falls through to
    // the table lookup.
    if (name.rfind("Separat.", 0) == 0) return form->SeparatItem(std::stoi(name.substr(8)));
    // The table index is cast straight to ControlId, so this lookup relies on kControls listing
    // controls in ControlId order.
    for (std::size_t k = 0; k < app::kControls.size(); ++k)
      if (app::kControls[k].name == name) return form->Control(static_cast<app::ControlId>(k));
    // An unknown name gives nullptr, which the control test's ASSERT_NE turns into a failure
    // instead of a crash.
    return nullptr;
  }
  std::string FocusName() const { return NameOf(GetFocus()); }
  // Items are tried before the table so a radio item reports as "Separat.k"; null focus gives
  // "(none)" and any other window, such as a modal box, "(other)".
  std::string NameOf(HWND focus) const {
    // Five items, matching the five captions checked in the radio test.
    for (int k = 0; k < 5; ++k)
      if (focus == form->SeparatItem(k)) return "Separat." + std::to_string(k);
    for (std::size_t k = 0; k < app::kControls.size(); ++k)
      if (focus == form->Control(static_cast<app::ControlId>(k))) return std::string(app::kControls[k].name);
    return focus == nullptr ? "(none)" : "(other)";
  }
};

// One expected row per control; bounds are in the form's client coordinates as ClientBounds
// reports them.
struct ControlCase {
  const char* name;
  RECT bounds;
  const wchar_t* windowClass;
  const wchar_t* caption;
  bool visible;
  bool enabled;
  bool tabStop;
};

// Worked sizes: Button1 is 193-104 = 89 wide and 190-158 = 32 tall, like Button2 and Button3; the
// buttons' top 158 is the 203-pixel client height minus 45, the rule the resize test checks.
// Special starts disabled because item 0, not "Autre", is selected.
const ControlCase kControlCases[] = {
    {"Button1", {104, 158, 193, 190}, L"Button", L"&Transfert", true, true, true},
    {"Button2", {200, 158, 289, 190}, L"Button", L"&Quitter", true, true, true},
    {"Button3", {8, 158, 97, 190}, L"Button", L"&A propos", true, true, true},
    {"ProgressBar1", {8, 128, 313, 144}, L"msctls_progress32", L"", false, true, false},
    {"CheckBox1", {200, 32, 330, 49}, L"Button", L"Donn\u00e9es &brutes", true, true, true},
    {"CheckBox2", {200, 80, 305, 97}, L"Button", L"&Deux voies", true, true, true},
    {"Separat", {0, 8, 185, 117}, L"Button", L"S\u00e9parateur", true, true, false},
    {"Special", {120, 88, 161, 111}, L"Edit", L"", true, false, true},
};

// Gives gtest the case's name in failure messages instead of a byte dump of the struct.
void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }

class Form1ControlTest : public testing::TestWithParam<ControlCase> {};

TEST_P(Form1ControlTest, PlaceCaptionAndState) {
  const ControlCase& expected = GetParam();
  ShownForm shown;
  HWND control = shown.Find(expected.name);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetParent(control), shown.form->Handle());
  const RECT bounds = ClientBounds(control);
  EXPECT_EQ(bounds.left, expected.bounds.left);
  EXPECT_EQ(bounds.top, expected.bounds.top);
  EXPECT_EQ(bounds.right, expected.bounds.right);
  EXPECT_EQ(bounds.bottom, expected.bounds.bottom);
  wchar_t kind[64] = {};
  GetClassNameW(control, kind, 64);
  // Class names compare without regard to case, so the registered "BUTTON" still matches
  // L"Button".
  EXPECT_EQ(_wcsicmp(kind, expected.windowClass), 0) << app::win32::Utf8(kind);
  EXPECT_EQ(Text(control), expected.caption);
  // IsWindowVisible also needs every parent visible, which holds because ShownForm has already
  // shown the form.
  EXPECT_EQ(IsWindowVisible(control) != FALSE, expected.visible);
  EXPECT_EQ(IsWindowEnabled(control) != FALSE, expected.enabled);
  EXPECT_EQ((Style(control) & WS_TABSTOP) != 0, expected.tabStop);
  // Button2 is the default button; the dialog manager draws the focused
  // push button as the default while it has the focus.
  if (std::string(expected.name) == "Button2") {
    // DM_GETDEFID puts the default button's id in the low word and a DC_HASDEFID flag in the high
    // word, hence LOWORD.
    EXPECT_EQ(LOWORD(SendMessageW(shown.form->Handle(), DM_GETDEFID, 0, 0)), GetDlgCtrlID(control));
  }
  if (std::string(expected.name).rfind("CheckBox", 0) == 0) {
    EXPECT_FALSE(Checked(control));
  }
  // The window's font: Arial, bold, 12 pixels.
  LOGFONTW font{};
  // WM_GETFONT returns null when the control uses the system font, and GetObjectW on null returns
  // 0, so a control left without the form's font fails here.
  ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font), 0);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Arial");
  // A negative lfHeight gives the character height without internal leading, so -12 is a 12-pixel
  // character height.
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWeight, FW_BOLD);
}

// The generated name comes from param.name, which must stay letters and digits for gtest to accept
// it.
INSTANTIATE_TEST_SUITE_P(EveryControl, Form1ControlTest, testing::ValuesIn(kControlCases),
                         [](const testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST(Form1Win32Test, ProgressBarRangeAndTooltip) {
  ShownForm shown;
  PBRANGE range{};
  // The PBRANGE structure receives both limits whatever wParam selects.
  SendMessageW(shown.form->ProgressBar1, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 4096);
  // One tool, on Button1, with its text.
  HWND tips = shown.form->Tooltip();
  ASSERT_NE(tips, nullptr);
  ASSERT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t text[80] = {};
  TTTOOLINFOW tool{};
  // lpszText points at a caller buffer that TTM_ENUMTOOLSW fills with the tool's text; 80
  // characters is room enough for the expected string.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.lpszText = text;
  ASSERT_TRUE(SendMessageW(tips, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
  // uId is compared as a window handle, which is what it holds for a tool registered by handle.
  EXPECT_EQ(reinterpret_cast<HWND>(tool.uId), shown.form->Button1);
  EXPECT_EQ(std::wstring(text), L"D\u00e9but du transfert");
}

TEST(Form1Win32Test, RadioItemsStandInOneColumnAndSpecialIsOnTop) {
  ShownForm shown;
  const std::wstring captions[] = {L"&Espace", L"&Virgule", L"&Point virgule", L"Tab&ulation", L"&Autre"};
  for (int k = 0; k < 5; ++k) {
    HWND item = shown.form->SeparatItem(k);
    EXPECT_EQ(Text(item), captions[k]);
    const RECT bounds = ClientBounds(item);
    EXPECT_EQ(bounds.left, 8);
    // Items sit 17 pixels apart and are 17 tall, so they abut: item 0 spans 26 to 43 and item 4
    // spans 94 to 111, which overlaps Special's 88 to 111.
    EXPECT_EQ(bounds.top, 26 + 17 * k);
    EXPECT_EQ(bounds.right - bounds.left, 175);
    EXPECT_EQ(bounds.bottom - bounds.top, 17);
    // Only item 0 starts checked, agreeing with ItemIndex() == 0 below.
    EXPECT_EQ(Checked(item), k == 0);
    EXPECT_EQ(Style(item) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
  }
  EXPECT_EQ(shown.form->ItemIndex(), 0);
  // The point lies in the last item and in Special: the mouse reaches
  // Special, once it is enabled and so can be reached at all.
  shown.form->SetItemIndex(4);
  // x = 140 falls inside Special's 120 to 161 and inside item 4's 8 to 183, so this hit test shows
  // which of the two lies on top.
  POINT inSpecial{140, 99};
  ClientToScreen(shown.form->Handle(), &inSpecial);
  EXPECT_EQ(shown.NameOf(WindowFromPoint(inSpecial)), "Special");
  // x = 60 is left of Special, so only item 4 can be hit.
  POINT inItem{60, 99};
  ClientToScreen(shown.form->Handle(), &inItem);
  EXPECT_EQ(shown.NameOf(WindowFromPoint(inItem)), "Separat.4");
}

TEST(Form1Win32Test, WindowCaptionSizeBorderPlaceIconAndFocus) {
  ShownForm shown;
  HWND window = shown.form->Handle();
  EXPECT_EQ(Text(window), L"Acquisition du Nicolet 2081");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 367);
  EXPECT_EQ(client.bottom, 203);
  const LONG_PTR style = Style(window);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);  // no resizing by the operator
  RECT frame;
  GetWindowRect(window, &frame);
  // The frame's origin is compared with win32_testing::CentredOrigin for the same frame.
  const POINT centre = win32_testing::CentredOrigin(frame);
  EXPECT_EQ(frame.left, centre.x);
  EXPECT_EQ(frame.top, centre.y);
  EXPECT_EQ(shown.FocusName(), "Button1");
  // The 32 x 32 icon from the resources, 16 colours.
  const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP colour{};
  GetObjectW(info.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, 32);
  EXPECT_EQ(colour.bmHeight, 32);
  // GetIconInfo makes copies of both bitmaps that the caller must delete.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // The group resource starts with a six-byte header whose last two bytes are the entry count; the
  // first entry follows at byte 6, beginning with width, height and colour count.
  HRSRC group = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(NICOLET_ICON_RESOURCE), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(GetModuleHandleW(nullptr), group)));
  // The group's one entry: width, height, colour count.
  EXPECT_EQ(directory[4], 1);
  EXPECT_EQ(directory[6], 32);
  EXPECT_EQ(directory[7], 32);
  EXPECT_EQ(directory[8], 16);
}

TEST(Form1Win32Test, TabOrderSkipsTheBarAndADisabledSpecial) {
  ShownForm shown;
  // Starting from Button1, which holds the focus after Show; ProgressBar1 has no tab stop and the
  // disabled Special is skipped, so the walk wraps back to Button1 after Separat.0.
  const std::vector<std::string> forward = {"Button2", "Button3", "CheckBox1", "CheckBox2", "Separat.0", "Button1"};
  for (const std::string& expected : forward) {
    PressOnFocus(*shown.form, WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(shown.FocusName(), expected);
  }
  // With "Autre" selected, the group's stop is that item and Special follows.
  shown.form->SetItemIndex(4);
  // The backward walk starts from Button1, where the forward walk ended.
  const std::vector<std::string> backward = {"Special", "Separat.4", "CheckBox2", "CheckBox1",
                                             "Button3", "Button2",   "Button1"};
  for (const std::string& expected : backward) {
    PressOnFocus(*shown.form, WM_KEYDOWN, VK_TAB, true);
    EXPECT_EQ(shown.FocusName(), expected);
  }
}

struct KeyCase {
  const char* label;
  // Also names the control focused before the key; an empty focusAfter appears only in closing
  // cases, which return before it is read.
  const char* focus;  // "Special" selects "Autre" first
  UINT message;
  WPARAM key;
  bool closes;
  bool about;
  int dialogs;  // save dialogs opened
  // Compared with ItemIndex(); Special is expected enabled exactly when this is 4.
  int item;     // selected item of Separat afterwards
  bool checked1;
  const char* focusAfter;
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"EnterOnButton1Transfers", "Button1", WM_KEYDOWN, VK_RETURN, false, false, 1, 0, false, "Button1"},
    {"EnterOnButton3OpensAbout", "Button3", WM_KEYDOWN, VK_RETURN, false, true, 0, 0, false, "Button3"},
    {"EnterOnButton2Quits", "Button2", WM_KEYDOWN, VK_RETURN, true, false, 0, 0, false, ""},
    {"EnterOnACheckBoxQuits", "CheckBox1", WM_KEYDOWN, VK_RETURN, true, false, 0, 0, false, ""},
    {"EnterOnARadioItemQuits", "Separat.0", WM_KEYDOWN, VK_RETURN, true, false, 0, 0, false, ""},
    {"EnterInSpecialQuits", "Special", WM_KEYDOWN, VK_RETURN, true, false, 0, 4, false, ""},
    {"EscapeDoesNothing", "CheckBox2", WM_KEYDOWN, VK_ESCAPE, false, false, 0, 0, false, "CheckBox2"},
    {"EscapeInSpecialDoesNothing", "Special", WM_KEYDOWN, VK_ESCAPE, false, false, 0, 4, false, "Special"},
    {"AltAFromButton1OpensAbout", "Button1", WM_SYSCHAR, 'a', false, true, 0, 0, false, "Button1"},
    {"AltAFromARadioItemOpensAbout", "Separat.0", WM_SYSCHAR, 'a', false, true, 0, 0, false, "Separat.0"},
    {"AltAFromCheckBox2OpensAbout", "CheckBox2", WM_SYSCHAR, 'a', false, true, 0, 0, false, "CheckBox2"},
    {"AltAFromSpecialOpensAbout", "Special", WM_SYSCHAR, 'a', false, true, 0, 4, false, "Special"},
    {"AAloneFromACheckBoxOpensAbout", "CheckBox1", WM_CHAR, 'a', false, true, 0, 0, false, "CheckBox1"},
    {"AAloneFromTheLastItemOpensAbout", "Separat.3", WM_CHAR, 'a', false, true, 0, 3, false, "Separat.3"},
    {"QAloneFromACheckBoxQuits", "CheckBox2", WM_CHAR, 'q', true, false, 0, 0, false, ""},
    {"QAloneFromARadioItemQuits", "Separat.0", WM_CHAR, 'q', true, false, 0, 0, false, ""},
    {"ShiftQFromAButtonQuits", "Button3", WM_CHAR, 'Q', true, false, 0, 0, false, ""},
    {"TAloneFromAButtonTransfers", "Button2", WM_CHAR, 't', false, false, 1, 0, false, "Button2"},
    {"AltTFromSpecialTransfers", "Special", WM_SYSCHAR, 't', false, false, 1, 4, false, "Special"},
    {"QTypedIntoSpecialStaysThere", "Special", WM_CHAR, 'q', false, false, 0, 4, false, "Special"},
    {"ATypedIntoSpecialStaysThere", "Special", WM_CHAR, 'a', false, false, 0, 4, false, "Special"},
    {"AltBTogglesCheckBox1AndFocusesIt", "Button1", WM_SYSCHAR, 'b', false, false, 0, 0, true, "CheckBox1"},
    {"BAloneTogglesCheckBox1", "CheckBox2", WM_CHAR, 'b', false, false, 0, 0, true, "CheckBox1"},
    {"AltUSelectsTabulation", "Button1", WM_SYSCHAR, 'u', false, false, 0, 3, false, "Separat.3"},
    {"AltEFromSpecialSelectsEspace", "Special", WM_SYSCHAR, 'e', false, false, 0, 0, false, "Separat.0"},
    {"ALetterOfNoControlDoesNothing", "Button1", WM_SYSCHAR, 'z', false, false, 0, 0, false, "Button1"},
};
// clang-format on

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.label; }

class Form1KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(Form1KeyTest, Rule) {
  const KeyCase& c = GetParam();
  ShownForm shown;
  TForm1& form = *shown.form;
  // Special can take the focus only while enabled, and it is enabled only with item 4 selected.
  if (std::string(c.focus) == "Special") form.SetItemIndex(4);
  // A radio item to be focused is selected first, so "Separat.3" starts and ends with item 3.
  if (std::string(c.focus).rfind("Separat.", 0) == 0) form.SetItemIndex(std::stoi(std::string(c.focus).substr(8)));
  // With lParam TRUE, wParam is the handle of the control to focus rather than a direction.
  SendMessageW(form.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(shown.Find(c.focus)), TRUE);
  // Stops the case if focusing failed, for instance on a control still disabled.
  ASSERT_EQ(shown.FocusName(), c.focus);

  SeenBox box;
  {
    // The block limits the modal answerer to this one key press; the box's contents are copied out
    // before it closes.
    ModalAnswer answer([&](HWND modal) { box = ReadAndClose(modal); });
    PressOnFocus(form, c.message, c.key);
    EXPECT_EQ(answer.Seen(), c.about);
  }
  if (c.about) {
    EXPECT_EQ(box.caption, L"Information");
  }
  // The chooser count is checked even for closing cases; the rest needs the open window, so those
  // cases end here.
  EXPECT_EQ(!form.IsOpen(), c.closes);
  EXPECT_EQ(shown.chooser->calls, c.dialogs);
  if (c.closes) return;
  EXPECT_EQ(form.ItemIndex(), c.item);
  EXPECT_EQ(Checked(form.CheckBox1), c.checked1);
  EXPECT_FALSE(Checked(form.CheckBox2));
  EXPECT_EQ(IsWindowEnabled(form.Special) != FALSE, c.item == 4);
  const bool typed = c.message == WM_CHAR && std::string(c.focus) == "Special";
  // Only a plain WM_CHAR into Special leaves text, one character long: 'q' gives L"q"; Alt letters
  // in Special leave it empty.
  EXPECT_EQ(Text(form.Special), typed ? std::wstring(1, static_cast<wchar_t>(c.key)) : std::wstring());
  EXPECT_EQ(shown.FocusName(), c.focusAfter);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, Form1KeyTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

TEST(Form1Win32Test, ArrowsMoveTheSelectionAndWrap) {
  ShownForm shown;
  TForm1& form = *shown.form;
  SendMessageW(form.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(form.SeparatItem(0)), TRUE);
  const struct {
    WPARAM key;
    int item;
  } steps[] = {{VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_UP, 1}, {VK_LEFT, 0}, {VK_UP, 4}, {VK_DOWN, 0}};
  for (const auto& step : steps) {
    PressOnFocus(form, WM_KEYDOWN, step.key);
    EXPECT_EQ(form.ItemIndex(), step.item);
    EXPECT_EQ(shown.FocusName(), "Separat." + std::to_string(step.item));
    EXPECT_EQ(IsWindowEnabled(form.Special) != FALSE, step.item == 4);
  }
  // The arrows stay on a check box: it is a group of its own.
  SendMessageW(form.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(form.CheckBox1), TRUE);
  PressOnFocus(form, WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(shown.FocusName(), "CheckBox1");
}

TEST(Form1Win32Test, SeparatClickKeepsSpecialText) {
  ShownForm shown;
  TForm1& form = *shown.form;
  // Clicks on the items, as the mouse gives them.
  SendMessageW(form.SeparatItem(4), BM_CLICK, 0, 0);
  Pump(form);
  EXPECT_TRUE(IsWindowEnabled(form.Special));
  // Text set while Special is enabled must survive the disable and re-enable below.
  SetWindowTextW(form.Special, L"; ");
  SendMessageW(form.SeparatItem(1), BM_CLICK, 0, 0);
  Pump(form);
  EXPECT_EQ(form.ItemIndex(), 1);
  EXPECT_FALSE(IsWindowEnabled(form.Special));
  EXPECT_EQ(Text(form.Special), L"; ");
  SendMessageW(form.SeparatItem(4), BM_CLICK, 0, 0);
  Pump(form);
  EXPECT_TRUE(IsWindowEnabled(form.Special));
  EXPECT_EQ(Text(form.Special), L"; ");
}

TEST(Form1Win32Test, AboutBox) {
  ShownForm shown;
  for (const WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
    SeenBox box;
    // Each pass closes the box with a different key: Enter, then Escape.
    ModalAnswer answer([&](HWND modal) { box = ReadAndClose(modal, key); });
    SendMessageW(shown.form->Button3, BM_CLICK, 0, 0);
    Pump(*shown.form);
    ASSERT_TRUE(answer.Seen());
    EXPECT_EQ(box.caption, L"Information");
    EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_INFORMATION));
    EXPECT_EQ(box.text, L"Programme de transfert depuis \r\nle Nicolet NIC 2081\r\nsous Win32 par GPIB");
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    // The form stays disabled while the box is up; the check after it shows it enabled again.
    EXPECT_FALSE(box.ownerEnabled);
    const POINT centre = win32_testing::CentredOrigin(box.frame);
    EXPECT_EQ(box.frame.left, centre.x);
    EXPECT_EQ(box.frame.top, centre.y);
    EXPECT_TRUE(shown.form->IsOpen());
    EXPECT_TRUE(IsWindowEnabled(shown.form->Handle()));
  }
}

TEST(Form1Win32Test, ButtonsFollowTheClientHeight) {
  ShownForm shown;
  TForm1& form = *shown.form;
  RECT frame;
  GetWindowRect(form.Handle(), &frame);
  const int outerWidth = frame.right - frame.left;
  // The non-client height, so asking for clientHeight + extra gives that exact client height; 203
  // is the client height checked in the caption test.
  const int extra = (frame.bottom - frame.top) - 203;  // title bar and frame
  // Expected button tops: 250 gives 205, 180 gives 135, and 203 gives 158, restoring the original
  // layout last.
  for (const int clientHeight : {250, 180, 203}) {
    SetWindowPos(form.Handle(), nullptr, 0, 0, outerWidth, clientHeight + extra, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(form.Handle(), &client);
    ASSERT_EQ(client.bottom, clientHeight);
    for (HWND button : {form.Button1, form.Button2, form.Button3}) EXPECT_EQ(ClientBounds(button).top, clientHeight - 45);
  }
  EXPECT_EQ(ClientBounds(form.Button3).left, 8);
  EXPECT_EQ(ClientBounds(form.Button1).left, 104);
  EXPECT_EQ(ClientBounds(form.Button2).left, 200);
  // The progress bar keeps its top of 128 whatever the height.
  EXPECT_EQ(ClientBounds(form.ProgressBar1).top, 128);
}

TEST(Form1Win32Test, ClosingRunsTheCloseHandlerOnEveryPath) {
  for (const UINT how : {UINT(WM_CLOSE), UINT(WM_SYSCOMMAND)}) {
    // A fresh form per path, since the previous one is closed.
    ShownForm shown;
    if (how == WM_CLOSE) {
      // Posted rather than sent, so it goes through the message queue for Pump to deliver.
      PostMessageW(shown.form->Handle(), WM_CLOSE, 0, 0);
    } else {
      PostMessageW(shown.form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    Pump(*shown.form);
    EXPECT_FALSE(shown.form->IsOpen());
  }
}

TEST(Form1Win32Test, SettingsChangeRereadsTheDecimalMark) {
  ShownForm shown;
  // A mark the system is assumed never to use, so an unchanged value shows the notice was ignored.
  numbers::DecimalMark = '#';
  // WM_WININICHANGE shares its value with WM_SETTINGCHANGE; "intl" names the regional settings
  // section.
  SendMessageW(shown.form->Handle(), WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  EXPECT_EQ(numbers::DecimalMark, numbers::ReadSystemDecimalMark());
  EXPECT_NE(numbers::DecimalMark, '#');
  // The run under a given system locale says which mark it has.
  if (const char* expected = std::getenv("NICOLET_EXPECTED_DECIMAL_MARK")) {
    EXPECT_EQ(std::string(1, numbers::DecimalMark), expected);
  }
}

}  // namespace

// The window's keyboard rules, without any toolkit: one table of keys, the
// control that has the focus and what the window then does.
#include "app/window_keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using app::Key;
using app::KeyAction;
using app::KeyStroke;
using app::MnemonicTarget;
using Kind = app::KeyAction::Kind;

struct KeyCase {
  const char* label;
  KeyStroke stroke;
  std::optional<app::ControlId> focus;
  KeyAction expected;
  std::optional<app::ControlId> cannotTakeFocus = std::nullopt;  // one control disabled or hidden
};

KeyStroke Enter() { return {Key::kEnter}; }
KeyStroke Letter(char letter, bool alt = false, bool control = false) { return {Key::kLetter, letter, alt, control}; }

KeyAction Click(app::ControlId id) { return {Kind::kClick, MnemonicTarget{id}}; }
KeyAction Toggle(app::ControlId id) { return {Kind::kToggle, MnemonicTarget{id}}; }
KeyAction Select(int item) { return {Kind::kSelect, MnemonicTarget{app::kSeparat, item}}; }
const KeyAction kPassOn{Kind::kPassOn};
const KeyAction kNothing{Kind::kNothing};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.label; }

// clang-format off
const KeyCase kKeyCases[] = {
    {"EnterOnButton1Transfers", Enter(), app::kButton1, Click(app::kButton1)},
    {"EnterOnButton3OpensAbout", Enter(), app::kButton3, Click(app::kButton3)},
    {"EnterOnButton2Quits", Enter(), app::kButton2, Click(app::kButton2)},
    {"EnterOnACheckBoxRunsTheDefaultButton", Enter(), app::kCheckBox1, Click(app::kButton2)},
    {"EnterOnARadioItemRunsTheDefaultButton", Enter(), app::kSeparat, Click(app::kButton2)},
    {"EnterInSpecialRunsTheDefaultButton", Enter(), app::kSpecial, Click(app::kButton2)},
    {"EnterWithNoFocusRunsTheDefaultButton", Enter(), std::nullopt, Click(app::kButton2)},
    {"ControlEnterDoesNothing", {Key::kEnter, 0, false, true}, app::kButton1, kNothing},
    {"AltEnterDoesNothing", {Key::kEnter, 0, true, false}, app::kCheckBox1, kNothing},
    {"EscapeDoesNothing", {Key::kEscape}, app::kCheckBox2, kNothing},
    {"EscapeInSpecialDoesNothing", {Key::kEscape}, app::kSpecial, kNothing},
    {"AltAOpensAboutBeforeAutre", Letter('a', true), app::kButton1, Click(app::kButton3)},
    {"AltAFromSpecialOpensAbout", Letter('a', true), app::kSpecial, Click(app::kButton3)},
    {"AltAWithAboutDisabledSelectsAutre", Letter('a', true), app::kButton1, Select(4), app::kButton3},
    {"UpperCaseAFromACheckBoxOpensAbout", Letter('A'), app::kCheckBox1, Click(app::kButton3)},
    {"QAloneFromARadioItemQuits", Letter('q'), app::kSeparat, Click(app::kButton2)},
    {"TAloneFromAButtonTransfers", Letter('t'), app::kButton2, Click(app::kButton1)},
    {"AltTFromSpecialTransfers", Letter('t', true), app::kSpecial, Click(app::kButton1)},
    {"QTypedIntoSpecialIsText", Letter('q'), app::kSpecial, kPassOn},
    {"AltBTogglesCheckBox1", Letter('b', true), app::kButton1, Toggle(app::kCheckBox1)},
    {"DAloneTogglesCheckBox2", Letter('d'), app::kCheckBox1, Toggle(app::kCheckBox2)},
    {"AltUSelectsTabulation", Letter('u', true), app::kButton1, Select(3)},
    {"EAloneFromAButtonSelectsEspace", Letter('e'), app::kButton3, Select(0)},
    {"ControlLetterIsTheFocusedControls", Letter('a', false, true), app::kSpecial, kPassOn},
    {"ControlAltLetterIsTheFocusedControls", Letter('t', true, true), app::kButton1, kPassOn},
    {"AltWithALetterOfNoControlDoesNothing", Letter('z', true), app::kButton1, kNothing},
    {"ALetterOfNoControlAloneIsTheFocusedControls", Letter('z'), app::kCheckBox1, kPassOn},
    {"ALetterOfADisabledControlOnlyIsTheFocusedControls", Letter('b'), app::kButton1, kPassOn, app::kCheckBox1},
    {"OtherKeysAreTheFocusedControls", {Key::kOther}, app::kSeparat, kPassOn},
};
// clang-format on

class WindowKeyboard : public testing::TestWithParam<KeyCase> {};

TEST_P(WindowKeyboard, Rule) {
  const KeyCase& c = GetParam();
  const auto canTakeFocus = [&](const MnemonicTarget& target) { return target.control != c.cannotTakeFocus; };
  const KeyAction action = app::KeyboardAction(c.stroke, c.focus, canTakeFocus);
  EXPECT_EQ(action.kind, c.expected.kind);
  if (c.expected.kind != Kind::kPassOn && c.expected.kind != Kind::kNothing) {
    EXPECT_EQ(action.target, c.expected.target)
        << "control " << action.target.control << " item " << action.target.item;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WindowKeyboard, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

}  // namespace

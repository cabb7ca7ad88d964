// The window's fixed data and rules, without any toolkit.
#include <gtest/gtest.h>

#include <set>

#include "app/window_layout.h"

namespace {

using app::FieldSeparatorFor;
using app::FindMnemonicTarget;
using app::kControls;
using app::MnemonicTarget;

struct SeparatorCase {
  int item;
  std::string special;
  std::string expected;
};

void PrintTo(const SeparatorCase& c, std::ostream* out) {
  *out << "item " << c.item << ", Special " << ::testing::PrintToString(c.special);
}

class WindowSeparatorChoice : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(WindowSeparatorChoice, GivesTheFieldSeparator) {
  EXPECT_EQ(FieldSeparatorFor(GetParam().item, GetParam().special), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowSeparatorChoice,
    ::testing::Values(SeparatorCase{0, "ignored", " "}, SeparatorCase{1, "ignored", ","},
                      SeparatorCase{2, "ignored", ";"}, SeparatorCase{3, "ignored", "\t"},
                      SeparatorCase{4, "", ""}, SeparatorCase{4, " - ", " - "},
                      SeparatorCase{4, std::string("a\0b", 3), std::string("a\0b", 3)},
                      SeparatorCase{4, "\xE9\x80", "\xE9\x80"}));

TEST(WindowSeparatorChoice, AnIndexThatNamesNoItemIsRefused) {
  EXPECT_THROW(FieldSeparatorFor(-1, "x"), std::out_of_range);
  EXPECT_THROW(FieldSeparatorFor(5, "x"), std::out_of_range);
}

TEST(WindowMnemonics, TheFirstControlInCreationOrderWinsASharedLetter) {
  const auto any = [](const MnemonicTarget&) { return true; };
  struct Case {
    char letter;
    std::optional<MnemonicTarget> target;
  };
  const Case cases[] = {
      {'a', MnemonicTarget{app::kButton3}},        {'A', MnemonicTarget{app::kButton3}},
      {'t', MnemonicTarget{app::kButton1}},        {'q', MnemonicTarget{app::kButton2}},
      {'b', MnemonicTarget{app::kCheckBox1}},      {'d', MnemonicTarget{app::kCheckBox2}},
      {'e', MnemonicTarget{app::kSeparat, 0}},     {'v', MnemonicTarget{app::kSeparat, 1}},
      {'p', MnemonicTarget{app::kSeparat, 2}},     {'u', MnemonicTarget{app::kSeparat, 3}},
      {'s', std::nullopt} /* "Séparateur" is a frame caption */, {'z', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindMnemonicTarget(c.letter, any), c.target) << c.letter;
}

TEST(WindowMnemonics, ALetterSkipsWhatCannotTakeTheFocus) {
  const auto noButton3 = [](const MnemonicTarget& t) { return t.control != app::kButton3; };
  EXPECT_EQ(FindMnemonicTarget('a', noButton3), (MnemonicTarget{app::kSeparat, 4}));
  const auto nothing = [](const MnemonicTarget&) { return false; };
  EXPECT_EQ(FindMnemonicTarget('t', nothing), std::nullopt);
}

TEST(WindowMnemonics, CaptionsShowWithoutTheirMarks) {
  EXPECT_EQ(app::MnemonicLetter("Tab&ulation"), 'U');
  EXPECT_EQ(app::MnemonicLetter("R&&D &x"), 'X');
  EXPECT_EQ(app::MnemonicLetter("Séparateur"), std::nullopt);
  EXPECT_EQ(app::MnemonicLetter("trailing&"), std::nullopt);
  EXPECT_EQ(app::ShownCaption("Données &brutes"), "Données brutes");
  EXPECT_EQ(app::ShownCaption("R&&D"), "R&D");
}

TEST(WindowLayout, TabOrderIsAPermutationAndOnlyButton1HasATooltip) {
  std::set<int> orders;
  for (const auto& control : kControls) {
    orders.insert(control.tabOrder);
    EXPECT_EQ(!control.tooltip.empty(), control.name == "Button1") << control.name;
  }
  EXPECT_EQ(orders.size(), kControls.size());
  EXPECT_EQ(*orders.begin(), 0);
  EXPECT_EQ(*orders.rbegin(), static_cast<int>(kControls.size()) - 1);
}

TEST(WindowLayout, RadioItemsStandInOneColumnInsideTheFrame) {
  const app::Bounds frame = kControls[app::kSeparat].bounds;
  for (std::size_t k = 0; k < app::kSeparatorItems.size(); ++k) {
    const app::Bounds item = app::kSeparatorItems[k].bounds;
    EXPECT_EQ(item.left, frame.left + 8);
    EXPECT_EQ(item.width, frame.width - 10);
    EXPECT_EQ(item.height, 17);
    EXPECT_EQ(item.top, 26 + 17 * static_cast<int>(k));
    EXPECT_LE(item.top + item.height, frame.top + frame.height);
  }
  // Special lies on the row of the last item, right of its text.
  const app::Bounds special = kControls[app::kSpecial].bounds;
  const app::Bounds last = app::kSeparatorItems.back().bounds;
  EXPECT_LT(special.top, last.top + last.height);
  EXPECT_GT(special.top + special.height, last.top);
}

TEST(WindowLayout, ButtonsAndCentring) {
  EXPECT_EQ(app::ButtonTop(app::kClientHeight), 158);
  EXPECT_EQ(app::ButtonTop(250), 205);
  EXPECT_EQ(app::CentredOrigin(1024, 367), 328);
  EXPECT_EQ(app::CentredOrigin(1024, 368), 328);  // rounded down
  EXPECT_EQ(app::CentredOrigin(300, 367), 0);     // never negative
  EXPECT_EQ(app::CentredOrigin(367, 367), 0);
}

TEST(WindowTexts, ReportsAppendOneFullStopAndSplitAtCr) {
  EXPECT_EQ(app::ErrorReportText("Accès au fichier refusé"), "Accès au fichier refusé.");
  EXPECT_EQ(app::ErrorReportText("Fin."), "Fin..");
  EXPECT_EQ(app::MessageLines(app::kAboutText),
            (std::vector<std::string>{"Programme de transfert depuis ", "le Nicolet NIC 2081", "sous Win32 par GPIB"}));
  EXPECT_EQ(app::MessageLines("one"), std::vector<std::string>{"one"});
}

TEST(WindowTexts, FileFilterPairs) {
  EXPECT_EQ(app::ParseFileFilter(app::kSaveFilter), (std::vector<app::FileFilter>{{"fichier texte", "*.txt"}}));
  EXPECT_EQ(app::ParseFileFilter("a|*.a|b|*.b|dangling"),
            (std::vector<app::FileFilter>{{"a", "*.a"}, {"b", "*.b"}}));
  EXPECT_TRUE(app::ParseFileFilter("").empty());
}

}  // namespace

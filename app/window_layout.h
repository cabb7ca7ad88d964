// The main window's fixed data: every control with its place, caption,
// tab order and initial state, the texts of its dialogs and the rules that
// do not depend on a toolkit. Each front end builds its window from these
// tables, so the Qt window and the native Windows one cannot drift apart.
//
// Texts are UTF-8. A '&' in a caption marks the next letter as the
// control's mnemonic and is not shown ("&&" shows one '&').
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Pixels from the top-left corner of the window's client area.
struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

enum class ControlKind { kPushButton, kProgressBar, kCheckBox, kRadioGroup, kTextBox };

// Indexes into kControls, in creation order.
enum ControlId : std::size_t {
  kButton1,
  kButton2,
  kButton3,
  kProgressBar1,
  kCheckBox1,
  kCheckBox2,
  kSeparat,
  kSpecial,
  kControlCount
};

struct ControlSpec {
  std::string_view name;
  ControlKind kind;
  Bounds bounds;
  std::string_view caption;  // a radio group's frame caption; empty for none
  int tabOrder;
  bool tabStop;  // false: never takes the focus
  bool visible;
  bool enabled;
  bool checked;  // check boxes
  bool isDefault;  // the button that Enter runs when no push button has the focus
  std::string_view tooltip;  // empty: none
};

inline constexpr std::array<ControlSpec, kControlCount> kControls = {{
    {"Button1", ControlKind::kPushButton, {104, 158, 89, 32}, "&Transfert", 0, true, true, true, false, false,
     "Début du transfert"},
    {"Button2", ControlKind::kPushButton, {200, 158, 89, 32}, "&Quitter", 1, true, true, true, false, true, ""},
    {"Button3", ControlKind::kPushButton, {8, 158, 89, 32}, "&A propos", 2, true, true, true, false, false, ""},
    {"ProgressBar1", ControlKind::kProgressBar, {8, 128, 305, 16}, "", 3, false, false, true, false, false, ""},
    {"CheckBox1", ControlKind::kCheckBox, {200, 32, 130, 17}, "Données &brutes", 4, true, true, true, false, false,
     ""},
    {"CheckBox2", ControlKind::kCheckBox, {200, 80, 105, 17}, "&Deux voies", 5, true, true, true, false, false, ""},
    {"Separat", ControlKind::kRadioGroup, {0, 8, 185, 109}, "Séparateur", 6, true, true, true, false, false, ""},
    {"Special", ControlKind::kTextBox, {120, 88, 41, 23}, "", 7, true, true, false, false, false, ""},
}};

inline constexpr int kProgressMinimum = 0;
inline constexpr int kProgressMaximum = 4096;  // one step per sample read

// The items of Separat, top to bottom, each with the separator it stands
// for. The last one takes its separator from the text box Special.
struct SeparatorItem {
  std::string_view caption;
  Bounds bounds;  // in the client area, like every control
  std::string_view separator;
  bool usesSpecialText;
};

inline constexpr std::array<SeparatorItem, 5> kSeparatorItems = {{
    {"&Espace", {8, 26, 175, 17}, " ", false},
    {"&Virgule", {8, 43, 175, 17}, ",", false},
    {"&Point virgule", {8, 60, 175, 17}, ";", false},
    {"Tab&ulation", {8, 77, 175, 17}, "\t", false},
    {"&Autre", {8, 94, 175, 17}, "", true},
}};
inline constexpr int kInitialSeparatorItem = 0;
inline constexpr int kSpecialTextItem = 4;

// Special takes typed text exactly while its item is the selected one; its
// text stays while it is disabled.
constexpr bool SpecialEnabledFor(int itemIndex) { return itemIndex == kSpecialTextItem; }

// The window.
inline constexpr std::string_view kApplicationTitle = "Nicolet 2081";
inline constexpr std::string_view kWindowCaption = "Acquisition du Nicolet 2081";
inline constexpr int kClientWidth = 367;
inline constexpr int kClientHeight = 203;
inline constexpr std::string_view kFontFamily = "Arial";
inline constexpr int kFontPixelHeight = 12;
inline constexpr bool kFontBold = true;

// Message boxes. A CR in a text starts a new line.
inline constexpr std::string_view kOkButtonText = "OK";
inline constexpr std::string_view kAboutCaption = "Information";
inline constexpr std::string_view kAboutText =
    "Programme de transfert depuis \rle Nicolet NIC 2081\rsous Win32 par GPIB";
inline constexpr std::string_view kErrorReportCaption = kApplicationTitle;
inline constexpr std::string_view kDriverErrorCaption = "Erreur";

// The save dialog: description and pattern pairs joined by '|'.
inline constexpr std::string_view kSaveFilter = "fichier texte|*.txt";
inline constexpr std::string_view kSaveDefaultExtension = "txt";

// The three buttons stand this far above the bottom of the client area,
// whatever the window manager adds around it.
inline constexpr int kButtonBottomMargin = 45;
inline constexpr std::array<ControlId, 3> kButtonsPlacedOnResize = {kButton3, kButton1, kButton2};
constexpr int ButtonTop(int clientHeight) { return clientHeight - kButtonBottomMargin; }

// Where a window of `windowExtent` pixels starts when centred on a screen
// of `screenExtent` pixels, along one axis: rounded down, never negative.
constexpr int CentredOrigin(int screenExtent, int windowExtent) {
  return screenExtent > windowExtent ? (screenExtent - windowExtent) / 2 : 0;
}

// The field separator for the selected item of Separat. `specialText` is
// the text of Special in the system's 8-bit encoding; it is used as it is,
// empty and blanks included. Throws std::out_of_range for an index that
// names no item.
std::string FieldSeparatorFor(int itemIndex, std::string_view specialText);

// What the general error report shows for a failure's message.
std::string ErrorReportText(std::string_view message);

// The upper-case mnemonic letter of a caption, or nothing.
std::optional<char> MnemonicLetter(std::string_view caption);

// The caption as shown: without the mnemonic marks.
std::string ShownCaption(std::string_view caption);

// What a mnemonic letter reaches: a control, or one item of Separat.
struct MnemonicTarget {
  ControlId control;
  int item = -1;  // the item of Separat, or -1 for the control itself
  bool operator==(const MnemonicTarget&) const = default;
};

// The first control in creation order (Separat's items in their order)
// whose caption carries `letter` and that can take the focus now. Letters
// compare without regard to case.
std::optional<MnemonicTarget> FindMnemonicTarget(char letter,
                                                 const std::function<bool(const MnemonicTarget&)>& canTakeFocus);

struct FileFilter {
  std::string description;
  std::string pattern;
  bool operator==(const FileFilter&) const = default;
};

// "desc|pattern|desc|pattern" as pairs; a trailing description without a
// pattern is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

// A message box text split at its CRs.
std::vector<std::string> MessageLines(std::string_view text);

}  // namespace app

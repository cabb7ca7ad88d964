#include "app/window_layout.h"

#include <stdexcept>

namespace app {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The parts of `text` between the `separator`s: one more than there are
// separators, empty ones included.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string FieldSeparatorFor(int itemIndex, std::string_view specialText) {
  if (itemIndex < 0 || itemIndex >= static_cast<int>(kSeparatorItems.size()))
    throw std::out_of_range("no separator item " + std::to_string(itemIndex));
  const SeparatorItem& item = kSeparatorItems[static_cast<std::size_t>(itemIndex)];
  return std::string(item.usesSpecialText ? specialText : item.separator);
}

std::string ErrorReportText(std::string_view message) {
  // Appended even after a message that already ends in a full stop: the
  // messages are written without one, and the report is their only reader.
  return std::string(message) + ".";
}

std::optional<char> MnemonicLetter(std::string_view caption) {
  for (std::size_t k = 0; k + 1 < caption.size(); ++k) {
    if (caption[k] != '&') continue;
    if (caption[k + 1] == '&') {
      ++k;
      continue;
    }
    return UpperAscii(caption[k + 1]);
  }
  return std::nullopt;
}

std::string ShownCaption(std::string_view caption) {
  std::string shown;
  for (std::size_t k = 0; k < caption.size(); ++k) {
    if (caption[k] == '&' && k + 1 < caption.size()) ++k;
    shown.push_back(caption[k]);
  }
  return shown;
}

std::optional<MnemonicTarget> FindMnemonicTarget(char letter,
                                                 const std::function<bool(const MnemonicTarget&)>& canTakeFocus) {
  const char wanted = UpperAscii(letter);
  auto matches = [&](std::string_view caption, const MnemonicTarget& target) {
    const std::optional<char> own = MnemonicLetter(caption);
    return own && *own == wanted && canTakeFocus(target);
  };
  for (std::size_t id = 0; id < kControls.size(); ++id) {
    const ControlSpec& control = kControls[id];
    const auto controlId = static_cast<ControlId>(id);
    if (control.kind == ControlKind::kRadioGroup) {
      // The frame caption is no mnemonic of its own: the letters belong to
      // the items.
      for (std::size_t item = 0; item < kSeparatorItems.size(); ++item) {
        const MnemonicTarget target{controlId, static_cast<int>(item)};
        if (matches(kSeparatorItems[item].caption, target)) return target;
      }
      continue;
    }
    if (matches(control.caption, MnemonicTarget{controlId})) return MnemonicTarget{controlId};
  }
  return std::nullopt;
}

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  const std::vector<std::string_view> parts = SplitAt(filter, '|');
  std::vector<FileFilter> filters;
  for (std::size_t k = 0; k + 1 < parts.size(); k += 2) filters.push_back({std::string(parts[k]), std::string(parts[k + 1])});
  return filters;
}

std::vector<std::string> MessageLines(std::string_view text) {
  const std::vector<std::string_view> lines = SplitAt(text, '\r');
  return {lines.begin(), lines.end()};
}

}  // namespace app

#include "app/window_keyboard.h"

namespace app {

namespace {

ControlId DefaultButton() {
  for (std::size_t id = 0; id < kControls.size(); ++id)
    if (kControls[id].isDefault) return static_cast<ControlId>(id);
  return kControlCount;
}

KeyAction EnterAction(std::optional<ControlId> focus) {
  if (focus && kControls[*focus].kind == ControlKind::kPushButton) return {KeyAction::Kind::kClick, {*focus}};
  const ControlId button = DefaultButton();
  if (button == kControlCount) return {KeyAction::Kind::kNothing};
  return {KeyAction::Kind::kClick, {button}};
}

KeyAction MnemonicAction(const MnemonicTarget& target) {
  switch (kControls[target.control].kind) {
    case ControlKind::kPushButton: return {KeyAction::Kind::kClick, target};
    case ControlKind::kCheckBox: return {KeyAction::Kind::kToggle, target};
    case ControlKind::kRadioGroup: return {KeyAction::Kind::kSelect, target};
    case ControlKind::kProgressBar:
    case ControlKind::kTextBox: break;
  }
  // Controls without a caption carry no letter.
  return {KeyAction::Kind::kNothing};
}

}  // namespace

KeyAction KeyboardAction(const KeyStroke& stroke, std::optional<ControlId> focus,
                         const std::function<bool(const MnemonicTarget&)>& canTakeFocus) {
  switch (stroke.key) {
    case Key::kEnter:
      // The window has no meaning for Enter with a modifier; the toolkit's
      // own (a dialog's default button) must not run one either.
      if (stroke.alt || stroke.control) return {KeyAction::Kind::kNothing};
      return EnterAction(focus);
    case Key::kEscape:
      // The window has no cancel button.
      return {KeyAction::Kind::kNothing};
    case Key::kLetter: break;
    case Key::kOther: return {KeyAction::Kind::kPassOn};
  }
  if (stroke.control) return {KeyAction::Kind::kPassOn};
  // A bare letter is typed text where the focus takes text.
  if (!stroke.alt && focus && kControls[*focus].kind == ControlKind::kTextBox) return {KeyAction::Kind::kPassOn};
  const std::optional<MnemonicTarget> target = FindMnemonicTarget(stroke.letter, canTakeFocus);
  if (target) return MnemonicAction(*target);
  // Alt with a letter that no control carries does nothing either; a bare
  // one is the focused control's.
  return {stroke.alt ? KeyAction::Kind::kNothing : KeyAction::Kind::kPassOn};
}

}  // namespace app

// The window's keyboard rules, as the instrument's program had them: Enter
// runs the push button that has the focus, else the default button; a
// letter with Alt, or alone while the focus is not on a control that takes
// text, goes to the first control in creation order that carries it;
// Escape does nothing. Each window translates its toolkit's key events into
// a KeyStroke and carries out the action; the rules themselves live here.
#pragma once

#include <functional>
#include <optional>

#include "app/window_layout.h"

namespace app {

enum class Key { kEnter, kEscape, kLetter, kOther };

struct KeyStroke {
  Key key = Key::kOther;
  char letter = 0;  // for kLetter: 'A' to 'Z' or 'a' to 'z'
  bool alt = false;
  bool control = false;  // Control, or another modifier that makes a key a command of its own
};

struct KeyAction {
  enum class Kind {
    kPassOn,   // the focused control gets the key as usual
    kNothing,  // the key is used up and nothing happens
    kClick,    // the push button runs its command
    kToggle,   // the check box takes the focus and toggles its mark
    kSelect,   // the radio item takes the focus and becomes the selected one
  };
  Kind kind = Kind::kPassOn;
  MnemonicTarget target{kControlCount};
  bool operator==(const KeyAction&) const = default;
};

// What `stroke` does with the focus on `focus` (nothing when no control has
// it; kSeparat for any of its items). `canTakeFocus` says which controls a
// mnemonic may reach now.
KeyAction KeyboardAction(const KeyStroke& stroke, std::optional<ControlId> focus,
                         const std::function<bool(const MnemonicTarget&)>& canTakeFocus);

}  // namespace app

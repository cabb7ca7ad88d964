// The window's keyboard. Qt gives Return to a focused push button only in a
// dialog, closes a dialog on Escape, knows no mnemonic without Alt and fires
// none of two that share a letter; the operator's window does all of it the
// way the instrument's program always did, so the keys are handled here.
#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "app/qt/form1.h"

namespace app::qt {

namespace {

bool IsLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(watched, *static_cast<QKeyEvent*>(event))) return true;
  return QWidget::eventFilter(watched, event);
}

bool TForm1::HandleKey(QObject* receiver, const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
  switch (key.key()) {
    case Qt::Key_Escape:
      // The window has no cancel button.
      return modifiers == Qt::NoModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (!plain) return false;
      auto* button = qobject_cast<QPushButton*>(receiver);
      (button != nullptr ? button : Button2)->click();
      return true;
    }
    default:
      break;
  }
  if (!IsLetter(key.key())) return false;
  const bool alt = modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ShiftModifier);
  // A bare letter is typed text when it goes to the text box.
  const bool bare = plain && receiver != Special;
  if (!alt && !bare) return false;
  return RunMnemonic(static_cast<char>('A' + (key.key() - Qt::Key_A)));
}

QWidget* TForm1::MnemonicWidget(const MnemonicTarget& target) const {
  return target.item >= 0 ? Separat->Item(target.item) : Control(target.control);
}

bool TForm1::RunMnemonic(char letter) {
  const auto target = FindMnemonicTarget(letter, [this](const MnemonicTarget& candidate) {
    const QWidget* widget = MnemonicWidget(candidate);
    return widget->isEnabled() && widget->isVisibleTo(this) && widget->focusPolicy() != Qt::NoFocus;
  });
  if (!target) return false;
  QWidget* widget = MnemonicWidget(*target);
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->click();
  } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    box->setFocus(Qt::ShortcutFocusReason);
    box->toggle();
  } else if (auto* item = qobject_cast<QRadioButton*>(widget)) {
    item->setFocus(Qt::ShortcutFocusReason);
    item->setChecked(true);
  }
  return true;
}

bool TForm1::focusNextPrevChild(bool next) {
  // The stops in tab order: the progress bar never, Special only while it
  // is enabled, and the radio group once, on its selected item.
  std::vector<ControlId> order;
  for (std::size_t id = 0; id < kControls.size(); ++id) order.push_back(static_cast<ControlId>(id));
  std::stable_sort(order.begin(), order.end(),
                   [](ControlId a, ControlId b) { return kControls[a].tabOrder < kControls[b].tabOrder; });
  std::vector<QWidget*> stops;
  for (const ControlId id : order) {
    if (!kControls[id].tabStop) continue;
    QWidget* widget = id == kSeparat ? Separat->FocusItem() : Control(id);
    if (widget != nullptr && widget->isEnabled() && widget->isVisibleTo(this)) stops.push_back(widget);
  }
  if (stops.empty()) return false;
  QWidget* current = focusWidget();
  if (current != nullptr && current->parentWidget() == Separat) current = Separat->FocusItem();
  const auto found = std::find(stops.begin(), stops.end(), current);
  const int count = static_cast<int>(stops.size());
  int index = found == stops.end() ? (next ? -1 : count) : static_cast<int>(found - stops.begin());
  index = (index + (next ? 1 : -1) + count) % count;
  stops[static_cast<std::size_t>(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace app::qt

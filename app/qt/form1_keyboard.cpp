// The window's keyboard. Qt gives Return to a focused push button only in a
// dialog, closes a dialog on Escape, knows no mnemonic without Alt and fires
// none of two that share a letter; the window's own rules (app/) decide
// instead, and this file only turns Qt's key events into them and carries
// out what they say.
#include <QKeyEvent>
#include <algorithm>
#include <vector>

#include "app/qt/form1.h"

namespace app::qt {

namespace {

KeyStroke StrokeOf(const QKeyEvent& event) {
  KeyStroke stroke;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  stroke.alt = modifiers.testFlag(Qt::AltModifier);
  stroke.control = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
  const int key = event.key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    stroke.key = Key::kEnter;
  } else if (key == Qt::Key_Escape) {
    stroke.key = Key::kEscape;
  } else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    stroke.key = Key::kLetter;
    stroke.letter = static_cast<char>('A' + (key - Qt::Key_A));
  }
  return stroke;
}

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(watched, *static_cast<QKeyEvent*>(event))) return true;
  return QWidget::eventFilter(watched, event);
}

bool TForm1::HandleKey(QObject* receiver, const QKeyEvent& key) {
  const KeyAction action = KeyboardAction(StrokeOf(key), ControlOf(receiver), [this](const MnemonicTarget& target) {
    const QWidget* widget = TargetWidget(target);
    return widget->isEnabled() && widget->isVisibleTo(this) && widget->focusPolicy() != Qt::NoFocus;
  });
  return CarryOut(action);
}

bool TForm1::CarryOut(const KeyAction& action) {
  auto* button =
      action.target.control == kControlCount ? nullptr : qobject_cast<QAbstractButton*>(TargetWidget(action.target));
  switch (action.kind) {
    case KeyAction::Kind::kPassOn: return false;
    case KeyAction::Kind::kNothing: return true;
    case KeyAction::Kind::kClick: button->click(); return true;
    case KeyAction::Kind::kToggle:
      button->setFocus(Qt::ShortcutFocusReason);
      button->toggle();
      return true;
    case KeyAction::Kind::kSelect:
      button->setFocus(Qt::ShortcutFocusReason);
      button->setChecked(true);
      return true;
  }
  return false;
}

std::optional<ControlId> TForm1::ControlOf(const QObject* widget) const {
  if (widget != nullptr && widget->parent() == Separat) return kSeparat;
  const auto found = std::find(controls_.begin(), controls_.end(), widget);
  if (found == controls_.end()) return std::nullopt;
  return static_cast<ControlId>(found - controls_.begin());
}

QWidget* TForm1::TargetWidget(const MnemonicTarget& target) const {
  return target.item >= 0 ? Separat->Item(target.item) : Control(target.control);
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

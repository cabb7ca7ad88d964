#include "app/qt/radio_group.h"

#include <QKeyEvent>
#include <algorithm>

namespace app::qt {

namespace {

// The whole item answers the mouse, not only its circle and its text.
class RadioItem final : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

}  // namespace

RadioGroup::RadioGroup(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  buttons_.setExclusive(true);
  connect(&buttons_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) Q_EMIT ItemIndexChanged(id);
  });
}

QRadioButton* RadioGroup::AddItem(const QString& caption, const QRect& geometry) {
  auto* item = new RadioItem(caption, this);
  item->setGeometry(geometry);
  buttons_.addButton(item, ItemCount());
  items_.push_back(item);
  item->installEventFilter(this);
  return item;
}

void RadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < ItemCount()) Item(index)->setChecked(true);
}

QRadioButton* RadioGroup::FocusItem() const {
  const int selected = ItemIndex();
  return items_.empty() ? nullptr : Item(selected >= 0 ? selected : 0);
}

bool RadioGroup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  int step = 0;
  switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Down:
    case Qt::Key_Right:
      step = 1;
      break;
    default:
      return false;
  }
  // Qt moves among radio buttons by their geometry and stops at the ends;
  // here the arrows walk the column and wrap round, and the selection
  // follows the focus.
  const auto current = std::find(items_.begin(), items_.end(), watched);
  if (current == items_.end()) return false;
  const int count = ItemCount();
  const int next = (static_cast<int>(current - items_.begin()) + step + count) % count;
  Item(next)->setFocus(Qt::TabFocusReason);
  Item(next)->setChecked(true);
  return true;
}

}  // namespace app::qt

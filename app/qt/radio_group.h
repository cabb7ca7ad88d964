// Separat: a framed column of radio items with one selected item, moved by
// the arrow keys within the group, as the operator's platform does it.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

namespace app::qt {

class RadioGroup final : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& caption, QWidget* parent);

  // Adds an item at `geometry`, in the group's own coordinates.
  QRadioButton* AddItem(const QString& caption, const QRect& geometry);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  // The selected item, or -1.
  int ItemIndex() const { return buttons_.checkedId(); }
  void SetItemIndex(int index);
  // The item that holds the group's one tab stop.
  QRadioButton* FocusItem() const;

 Q_SIGNALS:
  // The selection changed: by the mouse, the keyboard or the program.
  void ItemIndexChanged(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QButtonGroup buttons_;
  std::vector<QRadioButton*> items_;
};

}  // namespace app::qt

#include "app/qt/message_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include "app/qt/layout_text.h"
#include "app/qt/screen_centre.h"
#include "app/window_layout.h"

namespace app::qt {

namespace {

// Qt centres a box over its owner; the program's boxes are centred on the
// screen, as the instrument's operators know them. Ctrl+C copies the box's
// text, as a Windows message box does and Qt's does only on Windows: an
// advice box may hold a command for the operator to paste into a terminal.
class ScreenCentredBox final : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    CentreOnScreen(*this);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      QApplication::clipboard()->setText(text());
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
};

}  // namespace

void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
  ScreenCentredBox box(owner);
  box.setIcon(icon);
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);
  QString lines = text;
  lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(lines);
  QPushButton* ok = box.addButton(LayoutText(kOkButtonText), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.setWindowModality(Qt::ApplicationModal);
  // Without a window manager nobody hands the focus back when the box goes.
  const QPointer<QWidget> active = QApplication::activeWindow();
  box.exec();
  if (active != nullptr && active->isVisible()) active->activateWindow();
}

}  // namespace app::qt

// The program's modal message boxes: one "OK" button that Enter and Escape
// both press, the box centred on the screen.
#pragma once

#include <QMessageBox>
#include <QString>

namespace app::qt {

// A CR in `text` starts a new line; the text is never read as markup.
// Returns once the box is dismissed. `owner` may be null.
void ShowMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text);

}  // namespace app::qt

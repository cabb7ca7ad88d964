#include "app/qt/save_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

#include "app/qt/layout_text.h"
#include "app/window_layout.h"

namespace app::qt {

QStringList QtNameFilters(std::string_view filter) {
  QStringList filters;
  for (const FileFilter& entry : ParseFileFilter(filter))
    filters << LayoutText(entry.description) + QStringLiteral(" (") + LayoutText(entry.pattern) + QStringLiteral(")");
  return filters;
}

std::optional<QString> SaveFileDialog::Execute(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The desktops' native dialogs ignore the default suffix or ask before
  // replacing a file; Qt's own dialog does neither, on every desktop.
  dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(QtNameFilters(kSaveFilter));
  dialog.setDefaultSuffix(LayoutText(kSaveDefaultExtension));
  if (!fileName_.isEmpty()) {
    dialog.setDirectory(QFileInfo(fileName_).absolutePath());
    dialog.selectFile(fileName_);
  }
  // Without a window manager nobody hands the focus back when the dialog goes.
  const QPointer<QWidget> active = QApplication::activeWindow();
  const int result = dialog.exec();
  if (active != nullptr && active->isVisible()) active->activateWindow();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  fileName_ = chosen.first();
  return fileName_;
}

}  // namespace app::qt

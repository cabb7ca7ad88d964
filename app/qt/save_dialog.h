// SaveDialog1: asks the operator for the export file's name. The window
// asks through SaveFileChooser, so that a test can answer in its place.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <string_view>

namespace app::qt {

class SaveFileChooser {
 public:
  virtual ~SaveFileChooser() = default;
  // The full name of the file to write, or nothing when the operator
  // cancels or the dialog cannot be shown.
  virtual std::optional<QString> Execute(QWidget* owner) = 0;
};

// Qt's own file dialog, saving "fichier texte (*.txt)": ".txt" is added to
// a name typed without an extension, an existing file is chosen without a
// question, and the dialog opens on the last file chosen in this run.
class SaveFileDialog final : public SaveFileChooser {
 public:
  std::optional<QString> Execute(QWidget* owner) override;
  const QString& FileName() const { return fileName_; }

 private:
  QString fileName_;  // the last one chosen; kept when a dialog is cancelled
};

// The Qt name filters for a "description|pattern|..." filter text.
QStringList QtNameFilters(std::string_view filter);

}  // namespace app::qt

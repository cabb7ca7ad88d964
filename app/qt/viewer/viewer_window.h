// nicolet2081-view's window: the File and View menus, the plot, a status
// bar with the readout under the pointer, and the file followed as new
// transfers replace it. Every rule it follows is the core's: the window
// wires the menus, the pointer and the keys to them and draws the result.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <QString>

#include "app/qt/viewer/followed_file.h"
#include "app/qt/viewer/trace_canvas.h"
#include "viewer/reload_rule.h"

namespace app::qt {

class ViewerWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit ViewerWindow(char decimalMark, QWidget* parent = nullptr);

  // Shows the export at `path` and follows it from now on.
  void OpenFile(const QString& path);

  // The operator's commands, as the menus run them.
  void AskForFile();
  void AskForPng();
  void AskForSvg();
  // Writes the picture as shown; empty when written, else why not.
  QString WritePng(const QString& path) const;
  QString WriteSvg(const QString& path) const;

 private:
  void BuildMenus();
  // Looks at the followed file again; what follows is the reload rule's.
  void Reload();
  void ShowMessage(const QString& text, bool refusal);
  void ShowViewState();
  void ShowFileState();
  QString AskForPicturePath(const QString& caption, const QString& suffix, const QString& filter);

  TraceCanvas* canvas_;
  QLabel* message_;
  QStackedWidget* stack_;
  QLabel* fileState_;
  QAction* exportPng_ = nullptr;
  QAction* exportSvg_ = nullptr;
  QAction* wholeTrace_ = nullptr;
  QAction* rawUnits_ = nullptr;
  FollowedFile followed_;
  viewer::ReloadRule reload_;
};

}  // namespace app::qt

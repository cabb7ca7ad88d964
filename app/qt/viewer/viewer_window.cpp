#include "app/qt/viewer/viewer_window.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QStringList>

#include <optional>
#include <string>

#include "app/qt/viewer/layout_painter.h"
#include "plot/export_reader.h"
#include "viewer/svg_export.h"
#include "viewer/window_texts.h"

namespace app::qt {

namespace {

// How long "Fichier relu." stays before the readout takes the bar again.
constexpr int kReloadNoticeMilliseconds = 3000;
// The plot at the size the headless SVG has, below a menu bar.
constexpr int kFirstWidth = 1000;
constexpr int kFirstHeight = 660;

QString Text(const char* text) { return QString::fromUtf8(text); }

QString FilterText(const viewer::FileFilter& filter) {
  QStringList patterns;
  for (const std::string& pattern : filter.patterns) patterns << QString::fromStdString(pattern);
  return QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
}

// The path as the system's file calls take it.
std::string SystemPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

ViewerWindow::ViewerWindow(char decimalMark, QWidget* parent)
    : QMainWindow(parent),
      canvas_(new TraceCanvas(decimalMark)),
      message_(new QLabel),
      stack_(new QStackedWidget),
      fileState_(new QLabel) {
  canvas_->setObjectName(QStringLiteral("plot"));
  message_->setObjectName(QStringLiteral("message"));
  fileState_->setObjectName(QStringLiteral("fileState"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setMargin(24);
  message_->setTextFormat(Qt::PlainText);
  stack_->addWidget(canvas_);
  stack_->addWidget(message_);
  setCentralWidget(stack_);
  statusBar()->addPermanentWidget(fileState_);
  BuildMenus();

  connect(canvas_, &TraceCanvas::ReadoutChanged, this, [this](const QString& readout) {
    if (readout.isEmpty()) {
      statusBar()->clearMessage();
    } else {
      statusBar()->showMessage(readout);
    }
  });
  connect(canvas_, &TraceCanvas::ViewChanged, this, &ViewerWindow::ShowViewState);
  connect(&followed_, &FollowedFile::Touched, this, &ViewerWindow::Reload);

  setWindowTitle(QString::fromStdString(viewer::WindowTitle("")));
  ShowMessage(Text(viewer::kNoFileYet), false);
  resize(kFirstWidth, kFirstHeight);
}

void ViewerWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(Text(viewer::kFileMenu));
  QAction* open = file->addAction(Text(viewer::kOpenItem), this, &ViewerWindow::AskForFile);
  open->setShortcut(QKeySequence::Open);
  exportPng_ = file->addAction(Text(viewer::kExportPngItem), this, &ViewerWindow::AskForPng);
  exportSvg_ = file->addAction(Text(viewer::kExportSvgItem), this, &ViewerWindow::AskForSvg);
  file->addSeparator();
  QAction* quit = file->addAction(Text(viewer::kQuitItem), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  // The plot takes these keys itself (window_keys.h); the menu names them.
  QMenu* view = menuBar()->addMenu(Text(viewer::kViewMenu));
  wholeTrace_ = view->addAction(Text(viewer::kWholeTraceItem) + '\t' + Text(viewer::kWholeTraceKey), this,
                                [this] { canvas_->CarryOut(viewer::ViewCommand::kWholeTrace); });
  rawUnits_ = view->addAction(Text(viewer::kRawUnitsItem) + '\t' + Text(viewer::kRawUnitsKey), this,
                              [this] { canvas_->CarryOut(viewer::ViewCommand::kToggleRawUnits); });
  rawUnits_->setCheckable(true);
  ShowViewState();
}

void ViewerWindow::OpenFile(const QString& path) {
  reload_.Restart();
  followed_.Follow(path);
  Reload();
}

void ViewerWindow::Reload() {
  const QString& path = followed_.Path();
  QFile file(path);
  std::optional<std::string> bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll().toStdString();
  const viewer::FileNews news = reload_.Look(bytes);
  if (!viewer::IsNewPicture(news)) {
    ShowFileState();
    return;
  }

  // The bytes just looked at are the ones drawn; a file that cannot be read
  // is left to the core, whose sentence says so.
  const std::string title = SystemPath(QFileInfo(path).fileName());
  const plot::ExportReading reading =
      bytes ? plot::ReadExport(*bytes, title) : plot::ReadExportFile(SystemPath(path));
  setWindowTitle(QString::fromStdString(viewer::WindowTitle(title)));
  if (reading.trace) {
    canvas_->ShowTrace(*reading.trace);
    stack_->setCurrentWidget(canvas_);
    canvas_->setFocus();
  } else {
    ShowMessage(QString::fromStdString(reading.refusal), true);
  }
  if (news == viewer::FileNews::kReplaced)
    statusBar()->showMessage(Text(viewer::kFileReloaded), kReloadNoticeMilliseconds);
  ShowViewState();
}

void ViewerWindow::ShowMessage(const QString& text, bool refusal) {
  canvas_->Clear();
  const QColor colour = refusal ? ToQColor(plot::kNoticeColour) : palette().color(QPalette::WindowText);
  message_->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
  message_->setText(text);
  stack_->setCurrentWidget(message_);
}

void ViewerWindow::ShowViewState() {
  const plot::ViewState* view = canvas_->View();
  const bool shown = view != nullptr;
  exportPng_->setEnabled(shown);
  exportSvg_->setEnabled(shown);
  wholeTrace_->setEnabled(shown);
  const bool both = shown && view->Shown().HasVolts() && view->Shown().HasSteps();
  rawUnits_->setEnabled(both);
  rawUnits_->setChecked(shown && view->CurrentUnits() == plot::Units::kSampleSteps);
  ShowFileState();
}

void ViewerWindow::ShowFileState() {
  fileState_->setText(QString::fromStdString(viewer::FileStateText(canvas_->View(), reload_.Gone())));
}

void ViewerWindow::AskForFile() {
  QStringList filters;
  for (const viewer::FileFilter& filter : viewer::OpenFilters()) filters << FilterText(filter);
  const QString folder = followed_.Path().isEmpty() ? QString() : QFileInfo(followed_.Path()).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, Text(viewer::kOpenItem).remove('&'), folder,
                                                    filters.join(QStringLiteral(";;")));
  if (!path.isEmpty()) OpenFile(path);
}

QString ViewerWindow::AskForPicturePath(const QString& caption, const QString& suffix, const QString& filter) {
  const QFileInfo shown(followed_.Path());
  const QString proposed = shown.absolutePath() + '/' + shown.completeBaseName() + '.' + suffix;
  QString path = QFileDialog::getSaveFileName(this, caption, proposed, filter);
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += '.' + suffix;
  return path;
}

void ViewerWindow::AskForPng() {
  const QString path = AskForPicturePath(Text(viewer::kExportPngItem).remove('&').remove(QChar(0x2026)),
                                         QStringLiteral("png"), FilterText(viewer::PngFilter()));
  if (path.isEmpty()) return;
  const QString failure = WritePng(path);
  if (!failure.isEmpty()) QMessageBox::warning(this, windowTitle(), failure);
}

void ViewerWindow::AskForSvg() {
  const QString path = AskForPicturePath(Text(viewer::kExportSvgItem).remove('&').remove(QChar(0x2026)),
                                         QStringLiteral("svg"), FilterText(viewer::SvgFilter()));
  if (path.isEmpty()) return;
  const QString failure = WriteSvg(path);
  if (!failure.isEmpty()) QMessageBox::warning(this, windowTitle(), failure);
}

QString ViewerWindow::WritePng(const QString& path) const {
  const QImage picture = canvas_->grab().toImage();
  QByteArray png;
  QBuffer buffer(&png);
  std::string reason = viewer::kPngNotMade;
  if (buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
    reason = viewer::WritePictureFile(std::string_view(png.constData(), static_cast<std::size_t>(png.size())),
                                      SystemPath(path));
  return reason.empty() ? QString() : QString::fromStdString(viewer::ExportFailure(reason, path.toStdString()));
}

QString ViewerWindow::WriteSvg(const QString& path) const {
  if (!canvas_->HasTrace()) return {};
  const std::string reason = viewer::WriteSvgOfLayout(canvas_->Layout(), SystemPath(path));
  return reason.empty() ? QString() : QString::fromStdString(viewer::ExportFailure(reason, path.toStdString()));
}

}  // namespace app::qt

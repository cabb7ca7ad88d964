#include "app/qt/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <limits>

#include "app/qt/app_icon.h"
#include "app/qt/error_report.h"
#include "app/qt/layout_text.h"
#include "app/qt/locale_text.h"
#include "app/qt/message_boxes.h"
#include "app/qt/progress_look.h"
#include "app/qt/screen_centre.h"
#include "app/qt/window_feedback.h"
#include "app/transfer_command.h"
#include "gpib/gpib_binding.h"
#include "transfer/interruption.h"

namespace app::qt {

namespace {

QRect ToRect(const Bounds& bounds) { return QRect(bounds.left, bounds.top, bounds.width, bounds.height); }

// Qt would grab a shortcut for the '&' of every caption and then fire none
// of two that share a letter ("&A propos", "&Autre"); the window routes the
// letters itself.
void SetCaption(QAbstractButton* button, std::string_view caption) {
  button->setText(LayoutText(caption));
  button->setShortcut(QKeySequence());
}

class Form1TransferControls final : public TransferControls {
 public:
  explicit Form1TransferControls(TForm1& form) : form_(form) {}

  int SeparatorItem() const override { return form_.Separat->ItemIndex(); }
  std::string SpecialText() const override { return ToLocaleText(form_.Special->text()); }
  std::optional<std::string> ChooseOutputPath() override {
    const std::optional<QString> fileName = form_.SaveDialog1->Execute(&form_);
    if (!fileName) return std::nullopt;
    return QFile::encodeName(*fileName).toStdString();
  }
  bool RawDataChecked() const override { return form_.CheckBox1->isChecked(); }
  bool TwoChannelsChecked() const override { return form_.CheckBox2->isChecked(); }

 private:
  TForm1& form_;
};

}  // namespace

TForm1::TForm1(std::unique_ptr<SaveFileChooser> saveDialog)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      SaveDialog1(saveDialog ? std::move(saveDialog) : std::make_unique<SaveFileDialog>()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(LayoutText(kWindowCaption));
  setWindowIcon(ApplicationIcon());
  setFixedSize(kClientWidth, kClientHeight);
  QFont font(LayoutText(kFontFamily));
  font.setPixelSize(kFontPixelHeight);
  font.setBold(kFontBold);
  setFont(font);
  CreateControls();
  Button1->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  Button1 = new QPushButton(this);
  Button2 = new QPushButton(this);
  Button3 = new QPushButton(this);
  ProgressBar1 = new QProgressBar(this);
  CheckBox1 = new QCheckBox(this);
  CheckBox2 = new QCheckBox(this);
  Separat = new RadioGroup(LayoutText(kControls[kSeparat].caption), this);
  Special = new QLineEdit(this);
  controls_ = {Button1, Button2, Button3, ProgressBar1, CheckBox1, CheckBox2, Separat, Special};

  for (const ControlId id : {kButton1, kButton2, kButton3}) {
    auto* button = static_cast<QPushButton*>(Control(id));
    SetCaption(button, kControls[id].caption);
    // Return is handled by the window for every control alike.
    button->setAutoDefault(false);
    button->setDefault(kControls[id].isDefault);
    connect(button, &QPushButton::clicked, this, [this, id] { ButtonClicked(id); });
  }

  GiveChunkedLook(*ProgressBar1);
  ProgressBar1->setRange(kProgressMinimum, kProgressMaximum);
  ProgressBar1->setTextVisible(false);

  SetCaption(CheckBox1, kControls[kCheckBox1].caption);
  SetCaption(CheckBox2, kControls[kCheckBox2].caption);

  const ControlSpec& group = kControls[kSeparat];
  for (const SeparatorItem& item : kSeparatorItems) {
    QRadioButton* button =
        Separat->AddItem(QString(), ToRect(item.bounds).translated(-group.bounds.left, -group.bounds.top));
    SetCaption(button, item.caption);
  }
  Separat->SetItemIndex(kInitialSeparatorItem);
  connect(Separat, &RadioGroup::ItemIndexChanged, this, [this] { RunGuarded(this, [this] { SeparatClick(); }); });

  // A separator of any length: Qt would cut a pasted text at 32767 characters.
  Special->setMaxLength(std::numeric_limits<int>::max());

  for (std::size_t id = 0; id < kControls.size(); ++id) {
    const ControlSpec& spec = kControls[id];
    QWidget* widget = Control(static_cast<ControlId>(id));
    widget->setObjectName(LayoutText(spec.name));
    widget->setGeometry(ToRect(spec.bounds));
    widget->setVisible(spec.visible);
    widget->setEnabled(spec.enabled);
    if (!spec.tabStop) widget->setFocusPolicy(Qt::NoFocus);
    if (!spec.tooltip.empty()) widget->setToolTip(LayoutText(spec.tooltip));
    if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setChecked(spec.checked);
  }
  // The frame's own focus is its selected item's.
  Separat->setFocusPolicy(Qt::NoFocus);
  // Special sits inside the frame of Separat, on the row of its last item.
  Special->raise();

  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TForm1::ButtonClicked(ControlId button) {
  const auto command = kCommands[button];
  guard_.RunCommand([&] { RunGuarded(this, [&] { (this->*command)(); }); }, [this] { close(); });
}

void TForm1::Button1Click() {
  Form1TransferControls controls(*this);
  WindowFeedback feedback(*this, *ProgressBar1);
  // A stop asked for by the session is not a failure to show the operator.
  if (const int signalNumber = RunTransferCommand(controls, feedback, guard_); signalNumber != 0) {
    CloseAfterInterruption(signalNumber);
  }
}

void TForm1::CloseAfterInterruption(int signalNumber) {
  exitCode_ = transfer::InterruptedExitCode(signalNumber);
  close();
}

void TForm1::StopRequested() {
  // A running transfer sees the request itself and stops; the driver's
  // failure boxes end the program by themselves.
  if (guard_.TransferRunning() || !isVisible()) return;
  // An open dialog (the save dialog, the About box) is answered as if
  // cancelled, so that the command under it returns first.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
  }
  QMetaObject::invokeMethod(this, [this] { RunGuarded(this, [this] { Button2Click(); }); }, Qt::QueuedConnection);
}

void TForm1::Button2Click() { close(); }

void TForm1::Button3Click() {
  ShowMessageBox(this, QMessageBox::Information, LayoutText(kAboutCaption), LayoutText(kAboutText));
}

void TForm1::FormResize() {
  // The buttons keep their distance from the bottom of the client area; a
  // rule on the outer height would depend on the window manager's frame.
  const int top = ButtonTop(height());
  for (const ControlId id : kButtonsPlacedOnResize) {
    QWidget* button = Control(id);
    button->move(button->x(), top);
  }
}

void TForm1::FormClose() { gpib::UnloadGpibDriver(); }

void TForm1::SeparatClick() { Special->setEnabled(SpecialEnabledFor(Separat->ItemIndex())); }

void TForm1::showEvent(QShowEvent* event) {
  // Centred once, at the first showing; later showings keep the place.
  // Without a window manager nobody else would place the window at all.
  if (!testAttribute(Qt::WA_Moved)) CentreOnScreen(*this);
  QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  RunGuarded(this, [this] { FormResize(); });
}

void TForm1::closeEvent(QCloseEvent* event) {
  // On X11 Qt holds the window manager's close back with the keyboard and
  // the mouse until the transfer has ended; elsewhere it may come in the
  // middle of one, and waits here.
  if (!guard_.CloseNow()) {
    event->ignore();
    return;
  }
  RunGuarded(this, [this] { FormClose(); });
  event->accept();
}

}  // namespace app::qt

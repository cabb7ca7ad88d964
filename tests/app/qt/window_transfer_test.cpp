// Transfers through the window against the simulated instrument: the save
// dialog, the options taken from the controls, the progress bar and the
// cursor, the error reports and the unload when the window closes.
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/qt/driver_failure_boxes.h"
#include "app/qt/form1.h"
#include "app/qt/qt_translations.h"
#include "app/qt/startup.h"
#include "app/qt/window_feedback.h"
#include "gpib/failure_advice.h"
#include "gpib/gpib_binding.h"
#include "numbers/decimal_mark.h"
#include "tests/app/qt/window_test_support.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/simulator.h"
#include "transfer/interruption.h"

using app::qt::TForm1;
using testing_support::ReadFileBytes;
using testing_support::ScratchDir;
using testing_support::SimulatorSettings;
using testing_support::SplitCrLfLines;
using testing_support::WriteFileBytes;
using window_testing::ModalAnswer;
using window_testing::ReadAndClose;
using window_testing::SeenBox;
using window_testing::ScriptedChooser;

namespace {

QString Q(const std::string& path) { return QString::fromStdString(path); }

// Types `name` into the file dialog and confirms it with Return, as the
// operator would; records what the dialog offered first.
struct DialogAnswer {
  static DialogAnswer Typing(const QString& name) {
    DialogAnswer answer;
    answer.typed = name;
    return answer;
  }
  static DialogAnswer Cancelling() {
    DialogAnswer answer;
    answer.cancel = true;
    return answer;
  }

  QString typed;
  bool cancel = false;
  QString offeredName;       // in the name field when it opened
  QString offeredFile;       // selected when it opened
  QString offeredDirectory;  // where it opened

  void operator()(QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) {
      modal->close();
      return;
    }
    offeredFile = dialog->selectedFiles().value(0);
    offeredDirectory = dialog->directory().absolutePath();
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) offeredName = edit->text();
    if (cancel) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return;
    }
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    // Set rather than typed: typing would open the completer's popup.
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
  }
};

// Counts the sample reads in the simulator's log.
int SampleReads(const SimulatorSettings& sim) {
  const auto log = sim.Log();
  return static_cast<int>(std::count(log.begin(), log.end(), std::string("ibrd 1 7")));
}

QImage BarOnScreen(TForm1& form) {
  const QWidget& bar = *form.ProgressBar1;
  return form.screen()
      ->grabWindow(form.winId(), bar.x(), bar.y(), bar.width(), bar.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// What the window showed at a moment of a transfer, seen from the event
// loop that the transfer lets run now and then.
struct Moment {
  int readsDone = 0;
  bool barShown = false;
  bool busy = false;
  // The bar on the screen is what a whole paint of it shows at the
  // transfer's position.
  bool barAtPosition = false;
};

// Runs `atMoment` from the event loop whenever the transfer lets it run.
class DuringTransfer {
 public:
  explicit DuringTransfer(std::function<void()> atMoment) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, std::move(atMoment));
    timer_.start();
  }

 private:
  QTimer timer_;
};

// One of the driver's boxes, shown by `show` where the driver's report
// comes, in the middle of a transfer under its wait cursor, then read and
// closed with `key`.
struct DriverBoxSeen {
  bool seen = false;
  SeenBox box;
  Qt::CursorShape cursorWhileShown = Qt::WaitCursor;
  Qt::CursorShape cursorAfter = Qt::ArrowCursor;
};

DriverBoxSeen ShowDuringATransfer(const std::function<void()>& show, Qt::Key key) {
  DriverBoxSeen result;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    ModalAnswer answer([&](QWidget* modal) {
      result.cursorWhileShown = QApplication::overrideCursor()->shape();
      result.box = ReadAndClose(modal, key);
    });
    // A box holds this call until the answer closes it.
    show();
    result.seen = answer.Seen();
  }
  result.cursorAfter = QApplication::overrideCursor()->shape();
  QApplication::restoreOverrideCursor();
  return result;
}

// Where a box of that frame stands when centred on the screen.
QPoint ScreenCentredOrigin(const QRect& frame) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

}  // namespace

class WindowTransferTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();
  void closingWithoutATransferUnloadsNothing();
  void separatorFromTheControls_data();
  void separatorFromTheControls();
  void wholeTransferThroughTheSaveDialog();
  void unwritableTargetIsReportedAndTheWindowStays();
  void conversionFailureLeavesCursorAndBarRestored();
  void specialTextAsTheCommandLineWritesIt_data();
  void specialTextAsTheCommandLineWritesIt();
  void specialTextTheEncodingCannotHoldIsReported();
  void instrumentBytesInAConversionReport_data();
  void instrumentBytesInAConversionReport();
  void saveDialogSpeaksTheUsersLanguage();
  void instrumentsHeaderUnderBothMarks_data();
  void instrumentsHeaderUnderBothMarks();
  void progressFollowsTheTransfer();
  void requestsDuringATransferWaitForItsEnd();
  void barIsShownEmptyAtTheStart();
  void barShowsEachPositionAsAWholePaintWould();
  void repaintNowShowsWhatWaitedForTheLoop();
  void busyCursorDoesNotNest();
  void driverErrorBox_data();
  void driverErrorBox();
  void driverAdviceBox_data();
  void driverAdviceBox();
  void stopRequestDuringATransferClosesWithoutABox();
  void stopRequestWhenIdleClosesAsQuitterDoes();

 private:
  std::unique_ptr<ScratchDir> dir_;
  std::unique_ptr<ScratchDir> logs_;
  std::unique_ptr<SimulatorSettings> sim_;
};

void WindowTransferTest::init() {
  dir_ = std::make_unique<ScratchDir>();
  logs_ = std::make_unique<ScratchDir>();
  sim_ = std::make_unique<SimulatorSettings>(*logs_ / "sim.log");
}

void WindowTransferTest::cleanup() {
  sim_.reset();
  logs_.reset();
  dir_.reset();
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  transfer::ClearInterruption();
}

void WindowTransferTest::separatorFromTheControls_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("special");
  QTest::addColumn<QByteArray>("separator");
  QTest::newRow("Espace") << 0 << QString("ignored") << QByteArray(" ");
  QTest::newRow("Virgule") << 1 << QString("ignored") << QByteArray(",");
  QTest::newRow("Point virgule") << 2 << QString("ignored") << QByteArray(";");
  QTest::newRow("Tabulation") << 3 << QString("ignored") << QByteArray("\t");
  QTest::newRow("Autre, empty") << 4 << QString() << QByteArray();
  QTest::newRow("Autre, several characters with blanks") << 4 << QString(" ; ") << QByteArray(" ; ");
  QTest::newRow("Autre, accented") << 4 << QString::fromUtf8("é") << QByteArray("\xC3\xA9");
}

void WindowTransferTest::separatorFromTheControls() {
  QFETCH(int, item);
  QFETCH(QString, special);
  QFETCH(QByteArray, separator);
  const std::string target = *dir_ / "wave.txt";
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(target)}));
  form.show();
  // Special's text is set while it is enabled, then the item is chosen.
  form.Separat->SetItemIndex(4);
  form.Special->setText(special);
  form.Separat->SetItemIndex(item);
  form.CheckBox1->setChecked(true);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  const auto lines = SplitCrLfLines(ReadFileBytes(target));
  QCOMPARE(lines.size(), std::size_t(7 + 4096));
  const std::string sep = separator.toStdString();
  QCOMPARE(lines[0], "V-norm_bit" + sep + "1");
  QCOMPARE(lines[3], "V-zero" + sep + "+0000");
  QCOMPARE(lines[7].size(), std::size_t(5));  // one channel: one sample text per line
  QVERIFY(form.close());
  QCOMPARE(sim_->Log().back(), std::string("unload"));
}

void WindowTransferTest::wholeTransferThroughTheSaveDialog() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.CheckBox1->setChecked(true);
  form.CheckBox2->setChecked(true);
  form.Separat->SetItemIndex(2);
  const QString expected = Q(*dir_ / "wave.txt");

  // A name typed without extension gets ".txt".
  auto first = DialogAnswer::Typing(Q(*dir_ / "wave"));
  {
    ModalAnswer answer(std::ref(first));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(answer.Seen());
  }
  QCOMPARE(first.offeredName, QString());
  auto lines = SplitCrLfLines(ReadFileBytes(expected.toStdString()));
  QCOMPARE(lines.size(), std::size_t(7 + 2048));
  QCOMPARE(lines[6], std::string("H-norm;1.0E-06"));
  QCOMPARE(lines[7].size(), std::size_t(11));
  QCOMPARE(lines[7][5], ';');
  QCOMPARE(dir_->Entries(), std::vector<std::string>{"wave.txt"});
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(!form.ProgressBar1->isVisible());
  QCOMPARE(form.ProgressBar1->value(), 4096);

  // The next time the dialog offers the same full name, and confirming it
  // replaces the file without a question.
  WriteFileBytes(expected.toStdString(), "previous");
  form.CheckBox2->setChecked(false);
  auto again = DialogAnswer::Typing(QStringLiteral("wave.txt"));
  {
    ModalAnswer answer(std::ref(again));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(answer.Seen());
  }
  QCOMPARE(again.offeredFile, expected);
  QCOMPARE(again.offeredName, QString("wave.txt"));
  QCOMPARE(again.offeredDirectory, Q(dir_->Path().string()));
  QCOMPARE(SplitCrLfLines(ReadFileBytes(expected.toStdString())).size(), std::size_t(7 + 4096));
  QVERIFY(QApplication::activeModalWidget() == nullptr);

  // Cancelling changes nothing and keeps the remembered name.
  WriteFileBytes(expected.toStdString(), "kept");
  const auto callsBefore = sim_->Log();
  auto cancelled = DialogAnswer::Cancelling();
  {
    ModalAnswer answer(std::ref(cancelled));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QVERIFY(answer.Seen());
  }
  QCOMPARE(cancelled.offeredFile, expected);
  QCOMPARE(ReadFileBytes(expected.toStdString()), std::string("kept"));
  QCOMPARE(sim_->Log(), callsBefore);
  QCOMPARE(dir_->Entries(), std::vector<std::string>{"wave.txt"});

  QVERIFY(form.close());
  const auto log = sim_->Log();
  QCOMPARE(std::count(log.begin(), log.end(), std::string("ibrd 1 7")), std::ptrdiff_t(2 * 4096));
  // Every transfer loads the driver and closing the window undoes one load,
  // so the library is still held once here; let it go for the next tests.
  gpib::UnloadGpibDriver();
  QCOMPARE(sim_->Log().back(), std::string("unload"));
}

void WindowTransferTest::unwritableTargetIsReportedAndTheWindowStays() {
  std::filesystem::create_directory(*dir_ / "folder");
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(*dir_ / "folder")}));
  form.show();
  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(answer.Seen());
  QCOMPARE(box.caption, QString("Nicolet 2081"));
  QCOMPARE(box.text, QString::fromUtf8("Accès au fichier refusé."));
  QCOMPARE(box.icon, QMessageBox::Critical);
  QCOMPARE(box.buttons, QStringList{"OK"});
  QVERIFY(form.isVisible());
  QVERIFY(form.Button1->isEnabled());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(!form.ProgressBar1->isVisible());
  QVERIFY(sim_->Log().empty());
  QCOMPARE(dir_->Entries(), std::vector<std::string>{"folder"});
}

void WindowTransferTest::conversionFailureLeavesCursorAndBarRestored() {
  const std::string target = *dir_ / "wave.txt";
  WriteFileBytes(target, "previous");
  sim_->Set("GPIBSIM_HEADER", "110+00x0+00005.0E-031.0E-06");
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(target)}));
  form.show();
  SeenBox box;
  bool busyWhileShown = true;
  bool barWhileShown = true;
  ModalAnswer answer([&](QWidget* modal) {
    busyWhileShown = QApplication::overrideCursor() != nullptr;
    barWhileShown = form.ProgressBar1->isVisible();
    box = ReadAndClose(modal, Qt::Key_Escape);
  });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(answer.Seen());
  QCOMPARE(box.caption, QString("Nicolet 2081"));
  QCOMPARE(box.text, QString("'+00x0' n'est pas une valeur enti\u00e8re correcte."));
  // The transfer restored both before its failure reached the report.
  QVERIFY(!busyWhileShown);
  QVERIFY(!barWhileShown);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(!form.ProgressBar1->isVisible());
  QCOMPARE(ReadFileBytes(target), std::string("previous"));
  QCOMPARE(dir_->Entries(), std::vector<std::string>{"wave.txt"});
  QVERIFY(form.isVisible());
  QVERIFY(form.close());
  QCOMPARE(sim_->Log().back(), std::string("unload"));
}

void WindowTransferTest::closingWithoutATransferUnloadsNothing() {
  auto chooser = std::make_unique<ScriptedChooser>();  // cancels
  ScriptedChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.show();
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QCOMPARE(answers->calls, 1);
  QTest::mouseClick(form.Button2, Qt::LeftButton);
  QVERIFY(!form.isVisible());
  QVERIFY(sim_->Log().empty());
  QCOMPARE(dir_->Entries(), std::vector<std::string>{});
}

void WindowTransferTest::specialTextAsTheCommandLineWritesIt_data() {
  QTest::addColumn<QString>("special");
  QTest::newRow("degree sign and arrow") << QString::fromUtf8("°→");
  QTest::newRow("longer than Qt's default limit") << QString(40000, QLatin1Char('x')) + QString::fromUtf8("é");
}

// The same file, byte for byte, as nicolet2081-cli -s with the text that a
// UTF-8 terminal hands it.
void WindowTransferTest::specialTextAsTheCommandLineWritesIt() {
  QFETCH(QString, special);
  const std::string fromWindow = *dir_ / "window.txt";
  const std::string fromCli = *dir_ / "cli.txt";
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(fromWindow)}));
  form.show();
  form.Separat->SetItemIndex(4);
  QTest::keyClick(form.Special, Qt::Key_A, Qt::ControlModifier);
  form.Special->insert(special);  // as a paste would
  QCOMPARE(form.Special->text(), special);
  form.CheckBox1->setChecked(true);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(form.close());
  testing_support::ProcessSetup setup;
  setup.environment = {{"LD_LIBRARY_PATH", SIM_DIR}, {"LC_ALL", "C.UTF-8"}};
  const auto cli = testing_support::RunProcess({CLI_PATH, "-r", "-s", special.toStdString(), fromCli}, setup);
  QCOMPARE(cli.exitCode, 0);
  const std::string written = ReadFileBytes(fromWindow);
  QCOMPARE(written.size(), ReadFileBytes(fromCli).size());
  QVERIFY(written == ReadFileBytes(fromCli));
  QCOMPARE(SplitCrLfLines(written)[0], "V-norm_bit" + special.toStdString() + "1");
}

void WindowTransferTest::specialTextTheEncodingCannotHoldIsReported() {
  const QByteArray previous = setlocale(LC_CTYPE, nullptr);
  const auto restore = qScopeGuard([&] { setlocale(LC_CTYPE, previous.constData()); });
  if (setlocale(LC_CTYPE, "fr_FR.ISO-8859-1") == nullptr)
    QFAIL("fr_FR.ISO-8859-1 is not installed (scripts/ensure-french-locale.sh)");
  auto chooser = std::make_unique<ScriptedChooser>(QStringList{Q(*dir_ / "wave.txt")});
  ScriptedChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.show();
  form.Separat->SetItemIndex(4);
  form.Special->setText(QString::fromUtf8("→"));
  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(answer.Seen());
  QCOMPARE(box.caption, QString("Nicolet 2081"));
  QCOMPARE(box.text, QString::fromUtf8("Le caractère « → » ne peut pas s'écrire dans le codage du système (ISO-8859-1)."));
  QCOMPARE(answers->calls, 0);
  QVERIFY(sim_->Log().empty());
  QCOMPARE(dir_->Entries(), std::vector<std::string>{});
  QVERIFY(form.close());
}

void WindowTransferTest::instrumentBytesInAConversionReport_data() {
  QTest::addColumn<QByteArray>("header");
  QTest::addColumn<QString>("report");
  QTest::newRow("degree sign") << QByteArray("11\\xB0+0000+00005.0E-031.0E-06")
                               << QString::fromUtf8("'°' n'est pas une valeur entière correcte.");
  QTest::newRow("euro sign in a norm") << QByteArray("110+0000+00005.0E\\x80031.0E-06")
                                       << QString::fromUtf8("'5.0E€03' n'est pas une valeur flottante correcte.");
}

void WindowTransferTest::instrumentBytesInAConversionReport() {
  QFETCH(QByteArray, header);
  QFETCH(QString, report);
  sim_->Set("GPIBSIM_HEADER", header.toStdString());
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(*dir_ / "wave.txt")}));
  form.show();
  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(answer.Seen());
  QCOMPARE(box.text, report);
  QVERIFY(form.close());
}

// Qt's own dialog, in French beside the window's French filter.
void WindowTransferTest::saveDialogSpeaksTheUsersLanguage() {
  QTranslator translator;
  QVERIFY2(app::qt::InstallQtTranslations(translator, QLocale(QLocale::French, QLocale::France)),
           "no qtbase_fr.qm (Debian package qt6-translations-l10n)");
  const auto remove = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
  TForm1 form;
  form.show();
  QString title, label;
  QStringList buttons;
  ModalAnswer answer([&](QWidget* modal) {
    title = modal->windowTitle();
    if (auto* name = modal->findChild<QLabel*>(QStringLiteral("fileNameLabel"))) label = name->text();
    for (auto* button : modal->findChildren<QPushButton*>())
      if (button->isVisible()) buttons << button->text();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(answer.Seen());
  QCOMPARE(title, QString("Enregistrer sous"));
  QVERIFY2(buttons.contains(QString("Annuler")), qPrintable(buttons.join('|')));
  QVERIFY2(!label.contains(QString("File name")), qPrintable(label));
  QVERIFY(sim_->Log().empty());
  QVERIFY(form.close());
}

void WindowTransferTest::instrumentsHeaderUnderBothMarks_data() {
  QTest::addColumn<QByteArray>("locale");
  QTest::addColumn<QByteArray>("header");
  QTest::addColumn<QStringList>("lines");  // data lines 1, 2, 11, 101
  QTest::addColumn<QString>("error");      // the report, when the run fails
  const QByteArray worked = "110+0002+00005.0E-031.0E-06";
  QTest::newRow("C") << QByteArray("C") << worked << QStringList{"0;0.5", "1E-6;0", "1E-5;-0.005", "0.0001;-0.5"}
                     << QString();
  QTest::newRow("French") << QByteArray("fr_FR.UTF-8") << worked
                          << QStringList{"0;0,5", "1E-6;0", "1E-5;-0,005", "0,0001;-0,5"} << QString();
  QTest::newRow("French, blank exponent sign")
      << QByteArray("fr_FR.UTF-8") << QByteArray("110+0002+00005.0E-031.0E 00")
      << QStringList{"0;0,5", "1;0", "10;-0,005", "100;-0,5"} << QString();
  QTest::newRow("C, comma field") << QByteArray("C") << QByteArray("110+0002+00005,0E-031.0E-06") << QStringList{}
                                  << QString("'5,0E-03' n'est pas une valeur flottante correcte.");
}

// The mark is read at start-up from the locale, as the program does; the
// instrument's '.' must still read under ','.
void WindowTransferTest::instrumentsHeaderUnderBothMarks() {
  QFETCH(QByteArray, locale);
  QFETCH(QByteArray, header);
  QFETCH(QStringList, lines);
  QFETCH(QString, error);
  std::string waveform;
  for (int k = 1; k <= 4096; ++k)
    waveform += std::to_string(k == 1 ? 102 : k == 2 ? 2 : k == 11 ? 1 : k == 101 ? -98 : 0) + "\n";
  WriteFileBytes(*logs_ / "wave.dat", waveform);
  sim_->Set("GPIBSIM_WAVEFORM", *logs_ / "wave.dat");
  sim_->Set("GPIBSIM_HEADER", header.toStdString());
  const std::string target = *dir_ / "wave.txt";

  qputenv("LC_ALL", locale);
  const auto restore = qScopeGuard([] {
    qputenv("LC_ALL", "C");
    numbers::DecimalMark = '.';
  });
  if (locale != "C" && numbers::ReadSystemDecimalMark() != ',')
    QFAIL(locale + " is not installed (scripts/ensure-french-locale.sh)");
  app::qt::WindowStartUp startUp(*qApp);
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(target)}));
  form.show();
  form.Separat->SetItemIndex(2);
  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  if (!error.isEmpty()) {
    QVERIFY(answer.Seen());
    QCOMPARE(box.text, error);
  } else {
    QVERIFY(!answer.Seen());
    const auto written = SplitCrLfLines(ReadFileBytes(target));
    QCOMPARE(written.size(), std::size_t(7 + 4096));
    QCOMPARE(written[5], "V-norm;" + header.mid(13, 7).toStdString());
    const QStringList seen{Q(written[7]), Q(written[8]), Q(written[17]), Q(written[107])};
    QCOMPARE(seen, lines);
  }
  QVERIFY(form.close());
}

// The bar during a transfer, as the operator sees it between two paints:
// shown, under the wait cursor, at the position of the read under way; and
// hidden at the end. The second transfer starts from an empty bar again.
void WindowTransferTest::progressFollowsTheTransfer() {
  sim_->Set("GPIBSIM_LATENCY_US", "300");
  const std::string target = *dir_ / "wave.txt";
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(target), Q(target)}));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QProgressBar& bar = *form.ProgressBar1;
  for (int run = 0; run < 2; ++run) {
    std::vector<Moment> moments;
    const DuringTransfer watch([&] {
      Moment moment;
      moment.readsDone = SampleReads(*sim_) - run * 4096;
      if (moment.readsDone >= 4096) return;  // the header's reads
      moment.barShown = bar.isVisible();
      moment.busy = QApplication::overrideCursor() != nullptr;
      const QImage shown = BarOnScreen(form);
      const int value = bar.value();
      bar.setValue(moment.readsDone + 1);
      bar.repaint();
      moment.barAtPosition = BarOnScreen(form) == shown;
      bar.setValue(value);
      moments.push_back(moment);
    });
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QCOMPARE(SplitCrLfLines(ReadFileBytes(target)).size(), std::size_t(7 + 4096));
    // From the first position on, and all along the reads.
    QVERIFY2(moments.size() >= 5, qPrintable(QString::number(moments.size())));
    QCOMPARE(moments.front().readsDone, 0);
    QVERIFY2(moments.back().readsDone > 2048, qPrintable(QString::number(moments.back().readsDone)));
    for (const Moment& moment : moments) {
      const QString when = QStringLiteral("transfer %1 after %2 reads").arg(run + 1).arg(moment.readsDone);
      QVERIFY2(moment.barShown, qPrintable(when));
      QVERIFY2(moment.busy, qPrintable(when));
      QVERIFY2(moment.barAtPosition, qPrintable(when + QStringLiteral(": the bar shows another position")));
    }
    QVERIFY(!bar.isVisible());
    QCOMPARE(bar.value(), 4096);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }
  QVERIFY(form.close());
  // Closing the window undoes one of the two transfers' loads; the other
  // goes here, for the next tests.
  gpib::UnloadGpibDriver();
  QCOMPARE(sim_->Log().back(), std::string("unload"));
}

// A request that the system's events bring in the middle of a transfer: a
// click on a button (an accessibility tool's) starts nothing, and a close
// (the window manager's, where Qt does not hold it back with the input)
// comes after the transfer has ended, its file written and the instrument
// released.
void WindowTransferTest::requestsDuringATransferWaitForItsEnd() {
  sim_->Set("GPIBSIM_LATENCY_US", "300");
  const std::string target = *dir_ / "wave.txt";
  auto chooser = std::make_unique<ScriptedChooser>(QStringList{Q(target), Q(target)});
  ScriptedChooser* answers = chooser.get();
  TForm1 form(std::move(chooser));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  bool requested = false;
  bool closedInTransfer = false;
  const DuringTransfer watch([&] {
    const int reads = SampleReads(*sim_);
    if (requested || reads == 0 || reads >= 4096) return;
    requested = true;
    form.Button3->click();
    form.Button1->click();
    closedInTransfer = form.close() || !form.isVisible();
  });
  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); }, 500);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QVERIFY(requested);
  QVERIFY(!closedInTransfer);
  QVERIFY2(!answer.Seen(), qPrintable(box.text));
  QCOMPARE(answers->calls, 1);
  QVERIFY(!form.isVisible());
  QCOMPARE(SplitCrLfLines(ReadFileBytes(target)).size(), std::size_t(7 + 4096));
  const auto log = sim_->Log();
  QCOMPARE(std::vector<std::string>(log.end() - 5, log.end()),
           (std::vector<std::string>{"ibclr 1", "ibclr 2", "ibonl 1 0", "ibonl 2 0", "unload"}));
}

// A change that waits for the event loop is on the screen once the
// transfer's first repaint returns, and the screen is what a whole repaint
// of the window shows.
void WindowTransferTest::repaintNowShowsWhatWaitedForTheLoop() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const auto onScreen = [&] { return form.screen()->grabWindow(form.winId()).toImage(); };
  const QImage before = onScreen();
  form.CheckBox1->setChecked(!form.CheckBox1->isChecked());
  form.Special->setText(QStringLiteral("changed"));
  QCOMPARE(onScreen(), before);
  app::qt::WindowFeedback feedback(form, *form.ProgressBar1);
  feedback.RepaintNow();
  const QImage shown = onScreen();
  QVERIFY(shown != before);
  form.repaint();
  QCOMPARE(onScreen(), shown);
}

// The bar that the last transfer left full is shown empty at the start of
// the next one, before its first position.
void WindowTransferTest::barIsShownEmptyAtTheStart() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QProgressBar& bar = *form.ProgressBar1;
  bar.setValue(bar.maximum());
  app::qt::WindowFeedback feedback(form, bar);
  feedback.ShowProgress(true);
  const QImage shown = BarOnScreen(form);
  bar.setValue(bar.minimum());
  bar.repaint();
  QVERIFY(BarOnScreen(form) == shown);
  feedback.ShowProgress(false);
  QVERIFY(!bar.isVisible());
}

// At every position of a transfer, once the window has been given it, the
// bar on the screen is what a whole paint at that position shows: the
// positions that the window does not paint again change nothing of what
// its style draws.
void WindowTransferTest::barShowsEachPositionAsAWholePaintWould() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QProgressBar& bar = *form.ProgressBar1;
  app::qt::WindowFeedback feedback(form, bar);
  feedback.ShowProgress(true);
  for (int position = bar.minimum() + 1; position <= bar.maximum(); ++position) {
    feedback.SetProgressPosition(position);
    const QImage shown = BarOnScreen(form);
    const int value = bar.value();
    bar.setValue(position);
    bar.repaint();
    if (BarOnScreen(form) != shown)
      QFAIL(qPrintable(QStringLiteral("the bar shows another position than %1").arg(position)));
    bar.setValue(value);
  }
  QCOMPARE(bar.value(), bar.maximum());
  feedback.ShowProgress(false);
}

void WindowTransferTest::busyCursorDoesNotNest() {
  TForm1 form;
  form.show();
  app::qt::WindowFeedback feedback(form, *form.ProgressBar1);
  feedback.SetBusyCursor(true);
  QVERIFY(QApplication::overrideCursor() != nullptr);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  feedback.SetBusyCursor(true);
  feedback.SetBusyCursor(false);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  // A cursor left over by an earlier run does not survive the next one.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  feedback.SetBusyCursor(true);
  feedback.SetBusyCursor(false);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void WindowTransferTest::driverErrorBox_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("Enter") << int(Qt::Key_Enter);
  QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void WindowTransferTest::driverErrorBox() {
  QFETCH(int, key);
  app::qt::DriverFailureBoxes boxes;
  const DriverBoxSeen shown =
      ShowDuringATransfer([&] { boxes.ShowErrorBox("ibsta ===>   ERR  TMO\rsecond line"); }, Qt::Key(key));
  QVERIFY(shown.seen);
  QCOMPARE(shown.box.caption, QString("Erreur"));
  QCOMPARE(shown.box.icon, QMessageBox::Critical);
  QCOMPARE(shown.box.text, QString("ibsta ===>   ERR  TMO\nsecond line"));
  QCOMPARE(shown.box.buttons, QStringList{"OK"});
  QCOMPARE(shown.box.geometry.topLeft(), ScreenCentredOrigin(shown.box.geometry));
  QCOMPARE(shown.cursorWhileShown, Qt::ArrowCursor);
  QCOMPARE(shown.cursorAfter, Qt::WaitCursor);
}

void WindowTransferTest::driverAdviceBox_data() {
  QTest::addColumn<QString>("advice");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("shown");  // empty: no box
  const QString noListener = QString::fromLatin1(gpib::kAdviceNoListener);
  const QString noListenerInFrench = QStringLiteral(
      "Aucun instrument ne répond à l'adresse GPIB 14 : vérifier que le Nicolet 2081 est allumé, réglé sur "
      "l'adresse 14, et que le câble GPIB est branché aux deux bouts.");
  const QString unknown = QStringLiteral("The gateway at 192.0.2.7 knows no instrument gpib0,14.");
  QTest::newRow("known line, Return") << noListener << int(Qt::Key_Return) << noListenerInFrench;
  QTest::newRow("known line, Escape") << noListener << int(Qt::Key_Escape) << noListenerInFrench;
  QTest::newRow("a detail carried over")
      << QStringLiteral("COM7 has no device behind it: plug the GPIB adapter in again") << int(Qt::Key_Return)
      << QStringLiteral("COM7 n'a aucun appareil derrière lui : rebrancher l'adaptateur GPIB.");
  QTest::newRow("unknown line, as it is") << unknown << int(Qt::Key_Return) << unknown;
  QTest::newRow("no advice, no box") << QString() << int(Qt::Key_Return) << QString();
}

void WindowTransferTest::driverAdviceBox() {
  QFETCH(QString, advice);
  QFETCH(int, key);
  QFETCH(QString, shown);
  app::qt::DriverFailureBoxes boxes;
  const DriverBoxSeen seen = ShowDuringATransfer([&] { boxes.ShowAdvice(advice.toStdString()); }, Qt::Key(key));
  QCOMPARE(seen.seen, !shown.isEmpty());
  QCOMPARE(seen.cursorAfter, Qt::WaitCursor);
  if (shown.isEmpty()) return;
  QCOMPARE(seen.box.caption, QString("Information"));
  QCOMPARE(seen.box.icon, QMessageBox::Information);
  QCOMPARE(seen.box.text, shown);
  QCOMPARE(seen.box.buttons, QStringList{"OK"});
  QCOMPARE(seen.box.geometry.topLeft(), ScreenCentredOrigin(seen.box.geometry));
  QCOMPARE(seen.cursorWhileShown, Qt::ArrowCursor);
}

void WindowTransferTest::stopRequestDuringATransferClosesWithoutABox() {
  const std::string target = *dir_ / "wave.txt";
  WriteFileBytes(target, "previous");
  sim_->Set("GPIBSIM_LATENCY_US", "500");
  TForm1 form(std::make_unique<ScriptedChooser>(QStringList{Q(target)}));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // What the window's signal handler records, from another thread as a
  // signal would come, while the reads take about two seconds.
  std::thread session([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    transfer::RequestInterruption(SIGTERM);
  });
  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); }, 200);
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  session.join();
  QVERIFY2(!answer.Seen(), qPrintable(box.text));
  QVERIFY(!form.isVisible());
  QCOMPARE(form.ExitCode(), 128 + SIGTERM);
  QCOMPARE(ReadFileBytes(target), std::string("previous"));
  QCOMPARE(dir_->Entries(), std::vector<std::string>{"wave.txt"});
  const auto log = sim_->Log();
  QVERIFY(std::count(log.begin(), log.end(), "ibrd 1 7") < 4096);
  QCOMPARE(std::vector<std::string>(log.end() - 3, log.end()),
           (std::vector<std::string>{"ibclr 1", "ibonl 1 0", "unload"}));
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void WindowTransferTest::stopRequestWhenIdleClosesAsQuitterDoes() {
  TForm1 form(std::make_unique<ScriptedChooser>());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Even with the About box open: it goes first, then the window.
  transfer::RequestInterruption(SIGHUP);
  ModalAnswer answer([&](QWidget*) { form.StopRequested(); });
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  QVERIFY(answer.Seen());
  QTRY_VERIFY(!form.isVisible());
  QCOMPARE(form.ExitCode(), 0);
  QVERIFY(sim_->Log().empty());
}

QTEST_MAIN(WindowTransferTest)
#include "window_transfer_test.moc"

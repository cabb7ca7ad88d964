// The window as the operator meets it: its controls, its keyboard, its
// About box and where it stands. The expected values are written out here,
// not read from the window's tables, so that a wrong table shows.
#include <QCheckBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>
#include <clocale>
#include <langinfo.h>
#include <memory>

#include "app/qt/locale_text.h"
#include "app/qt/form1.h"
#include "tests/app/qt/window_test_support.h"

using app::qt::TForm1;
using window_testing::ModalAnswer;
using window_testing::ReadAndClose;
using window_testing::SeenBox;
using window_testing::ScriptedChooser;

namespace {

// A window shown, active, with its own save dialog stand-in.
struct ShownForm {
  ShownForm() {
    auto owned = std::make_unique<ScriptedChooser>();
    chooser = owned.get();
    form = std::make_unique<TForm1>(std::move(owned));
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  QWidget* Find(const QString& name) const {
    if (name.startsWith(QLatin1String("Separat."))) return form->Separat->Item(name.mid(8).toInt());
    return form->findChild<QWidget*>(name);
  }
  ScriptedChooser* chooser = nullptr;
  std::unique_ptr<TForm1> form;
};

QString FocusName(const TForm1& form) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return QStringLiteral("(none)");
  for (int k = 0; k < form.Separat->ItemCount(); ++k)
    if (focus == form.Separat->Item(k)) return QStringLiteral("Separat.%1").arg(k);
  return focus->objectName();
}

void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);
  QTest::keyClick(focus, key, modifiers);
}

}  // namespace

class Form1Test : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void controls_data();
  void controls();
  void radioItems();
  void window();
  void tabOrder();
  void keyboard_data();
  void keyboard();
  void arrowsMoveTheSelectionAndWrap();
  void separatClickKeepsSpecialText();
  void aboutBox();
  void buttonsFollowTheClientHeight();
  void specialTextInTheLocaleEncoding_data();
  void specialTextInTheLocaleEncoding();
  void specialTextThatTheEncodingCannotHoldIsRefused();
};

void Form1Test::controls_data() {
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("visible");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("tooltip");
  const QString none;
  QTest::newRow("Button1") << QRect(104, 158, 89, 32) << "&Transfert" << true << true << "Début du transfert";
  QTest::newRow("Button2") << QRect(200, 158, 89, 32) << "&Quitter" << true << true << none;
  QTest::newRow("Button3") << QRect(8, 158, 89, 32) << "&A propos" << true << true << none;
  QTest::newRow("ProgressBar1") << QRect(8, 128, 305, 16) << none << false << true << none;
  QTest::newRow("CheckBox1") << QRect(200, 32, 130, 17) << "Données &brutes" << true << true << none;
  QTest::newRow("CheckBox2") << QRect(200, 80, 105, 17) << "&Deux voies" << true << true << none;
  QTest::newRow("Separat") << QRect(0, 8, 185, 109) << "Séparateur" << true << true << none;
  QTest::newRow("Special") << QRect(120, 88, 41, 23) << none << true << false << none;
}

void Form1Test::controls() {
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(bool, visible);
  QFETCH(bool, enabled);
  QFETCH(QString, tooltip);
  ShownForm shown;
  QWidget* control = shown.Find(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control != nullptr);
  QCOMPARE(control->parentWidget(), shown.form.get());
  QCOMPARE(control->geometry(), geometry);
  QCOMPARE(control->isVisible(), visible);
  QCOMPARE(control->isEnabled(), enabled);
  QCOMPARE(control->toolTip(), tooltip);
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->isChecked(), false);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    QCOMPARE(group->title(), caption);
  } else if (auto* bar = qobject_cast<QProgressBar*>(control)) {
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 4096);
    QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    QCOMPARE(edit->text(), QString());
  }
  if (auto* push = qobject_cast<QPushButton*>(control)) QCOMPARE(push->isDefault(), push == shown.form->Button2);
}

void Form1Test::radioItems() {
  ShownForm shown;
  const QStringList captions = {"&Espace", "&Virgule", "&Point virgule", "Tab&ulation", "&Autre"};
  QCOMPARE(shown.form->Separat->ItemCount(), captions.size());
  for (int k = 0; k < captions.size(); ++k) {
    QRadioButton* item = shown.form->Separat->Item(k);
    QCOMPARE(item->text(), captions[k]);
    // In the client area: 8 in from the frame, 17 high, one under the other.
    QCOMPARE(QRect(item->mapTo(shown.form.get(), QPoint(0, 0)), item->size()), QRect(8, 26 + 17 * k, 175, 17));
    QCOMPARE(item->isChecked(), k == 0);
  }
  QCOMPARE(shown.form->Separat->ItemIndex(), 0);
  // Special is drawn above the group it lies in.
  QCOMPARE(shown.form->childAt(140, 99), shown.form->Special);
}

void Form1Test::window() {
  ShownForm shown;
  TForm1& form = *shown.form;
  QCOMPARE(form.windowTitle(), QString("Acquisition du Nicolet 2081"));
  QCOMPARE(form.size(), QSize(367, 203));
  QCOMPARE(form.minimumSize(), form.maximumSize());
  QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCOMPARE(form.frameGeometry().topLeft(),
           QPoint((screen.width() - form.frameGeometry().width()) / 2,
                  (screen.height() - form.frameGeometry().height()) / 2));
  const QFontInfo font(form.Button1->font());
  QVERIFY2(font.family() == "Arial" || font.family() == "Liberation Sans", qPrintable(font.family()));
  QVERIFY(font.bold());
  QCOMPARE(font.pixelSize(), 12);
  QCOMPARE(FocusName(form), QString("Button1"));
  QVERIFY(!form.windowIcon().isNull());
  QCOMPARE(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));
}

void Form1Test::tabOrder() {
  ShownForm shown;
  TForm1& form = *shown.form;
  const QStringList forward = {"Button2", "Button3", "CheckBox1", "CheckBox2", "Separat.0", "Button1"};
  for (const QString& expected : forward) {
    PressOnFocus(Qt::Key_Tab);
    QCOMPARE(FocusName(form), expected);
  }
  // With "Autre" selected, the group's stop is that item and Special follows.
  form.Separat->SetItemIndex(4);
  const QStringList backward = {"Special", "Separat.4", "CheckBox2", "CheckBox1", "Button3", "Button2", "Button1"};
  for (const QString& expected : backward) {
    PressOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(FocusName(form), expected);
  }
}

void Form1Test::keyboard_data() {
  QTest::addColumn<QString>("focus");  // "Special" selects "Autre" first
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("about");
  QTest::addColumn<int>("dialogs");  // save dialogs opened
  QTest::addColumn<int>("item");     // selected item of Separat afterwards
  QTest::addColumn<bool>("checked1");
  QTest::addColumn<QString>("focusAfter");
  const int none = Qt::NoModifier, alt = Qt::AltModifier;
  // clang-format off
  QTest::newRow("Enter on Button1 transfers") << "Button1" << int(Qt::Key_Return) << none << false << false << 1 << 0 << false << "Button1";
  QTest::newRow("keypad Enter on Button3 opens About") << "Button3" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true << 0 << 0 << false << "Button3";
  QTest::newRow("Enter on Button2 quits") << "Button2" << int(Qt::Key_Return) << none << true << false << 0 << 0 << false << "";
  QTest::newRow("Enter on a check box quits") << "CheckBox1" << int(Qt::Key_Return) << none << true << false << 0 << 0 << false << "";
  QTest::newRow("Enter on a radio item quits") << "Separat.0" << int(Qt::Key_Return) << none << true << false << 0 << 0 << false << "";
  QTest::newRow("Enter in Special quits") << "Special" << int(Qt::Key_Return) << none << true << false << 0 << 4 << false << "";
  QTest::newRow("Escape does nothing") << "CheckBox2" << int(Qt::Key_Escape) << none << false << false << 0 << 0 << false << "CheckBox2";
  QTest::newRow("Escape in Special does nothing") << "Special" << int(Qt::Key_Escape) << none << false << false << 0 << 4 << false << "Special";
  QTest::newRow("Alt+A from Button1 opens About") << "Button1" << int(Qt::Key_A) << alt << false << true << 0 << 0 << false << "Button1";
  QTest::newRow("Alt+A from a radio item opens About") << "Separat.0" << int(Qt::Key_A) << alt << false << true << 0 << 0 << false << "Separat.0";
  QTest::newRow("Alt+A from Special opens About") << "Special" << int(Qt::Key_A) << alt << false << true << 0 << 4 << false << "Special";
  QTest::newRow("A alone from a check box opens About") << "CheckBox1" << int(Qt::Key_A) << none << false << true << 0 << 0 << false << "CheckBox1";
  QTest::newRow("Q alone from a check box quits") << "CheckBox2" << int(Qt::Key_Q) << none << true << false << 0 << 0 << false << "";
  QTest::newRow("Q alone from a radio item quits") << "Separat.0" << int(Qt::Key_Q) << none << true << false << 0 << 0 << false << "";
  QTest::newRow("Shift+Q from a button quits") << "Button3" << int(Qt::Key_Q) << int(Qt::ShiftModifier) << true << false << 0 << 0 << false << "";
  QTest::newRow("T alone from a button transfers") << "Button2" << int(Qt::Key_T) << none << false << false << 1 << 0 << false << "Button2";
  QTest::newRow("Alt+T from Special transfers") << "Special" << int(Qt::Key_T) << alt << false << false << 1 << 4 << false << "Special";
  QTest::newRow("Q typed into Special stays there") << "Special" << int(Qt::Key_Q) << none << false << false << 0 << 4 << false << "Special";
  QTest::newRow("A typed into Special stays there") << "Special" << int(Qt::Key_A) << none << false << false << 0 << 4 << false << "Special";
  QTest::newRow("Alt+B toggles CheckBox1 and focuses it") << "Button1" << int(Qt::Key_B) << alt << false << false << 0 << 0 << true << "CheckBox1";
  QTest::newRow("B alone toggles CheckBox1") << "CheckBox2" << int(Qt::Key_B) << none << false << false << 0 << 0 << true << "CheckBox1";
  QTest::newRow("Alt+U selects Tabulation") << "Button1" << int(Qt::Key_U) << alt << false << false << 0 << 3 << false << "Separat.3";
  QTest::newRow("Alt+E from Special selects Espace") << "Special" << int(Qt::Key_E) << alt << false << false << 0 << 0 << false << "Separat.0";
  QTest::newRow("a letter of no control does nothing") << "Button1" << int(Qt::Key_Z) << alt << false << false << 0 << 0 << false << "Button1";
  // clang-format on
}

void Form1Test::keyboard() {
  QFETCH(QString, focus);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, closes);
  QFETCH(bool, about);
  QFETCH(int, dialogs);
  QFETCH(int, item);
  QFETCH(bool, checked1);
  QFETCH(QString, focusAfter);
  ShownForm shown;
  TForm1& form = *shown.form;
  if (focus == "Special") form.Separat->SetItemIndex(4);
  shown.Find(focus)->setFocus(Qt::OtherFocusReason);
  QCOMPARE(FocusName(form), focus);

  SeenBox box;
  ModalAnswer answer([&](QWidget* modal) { box = ReadAndClose(modal); });
  PressOnFocus(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // A box that a key opens is modal: it is answered and gone by the time
  // the key has been handled.
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

  QCOMPARE(answer.Seen(), about);
  if (about) {
    QCOMPARE(box.caption, QString("Information"));
    // The window is active again once the box is gone.
    QVERIFY(QTest::qWaitForWindowActive(&form));
  }
  QCOMPARE(!form.isVisible(), closes);
  QCOMPARE(shown.chooser->calls, dialogs);
  QCOMPARE(form.Separat->ItemIndex(), item);
  QCOMPARE(form.CheckBox1->isChecked(), checked1);
  QCOMPARE(form.CheckBox2->isChecked(), false);
  QCOMPARE(form.Special->isEnabled(), item == 4);
  const QString typed = key >= Qt::Key_A && key <= Qt::Key_Z && modifiers == Qt::NoModifier && focus == "Special"
                            ? QString(QChar(key)).toLower()
                            : QString();
  QCOMPARE(form.Special->text(), typed);
  if (!closes) QCOMPARE(FocusName(form), focusAfter);
}

void Form1Test::arrowsMoveTheSelectionAndWrap() {
  ShownForm shown;
  TForm1& form = *shown.form;
  form.Separat->Item(0)->setFocus(Qt::TabFocusReason);
  const struct {
    Qt::Key key;
    int item;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 1}, {Qt::Key_Left, 0},
               {Qt::Key_Up, 4},   {Qt::Key_Down, 0}};
  for (const auto& step : steps) {
    PressOnFocus(step.key);
    QCOMPARE(form.Separat->ItemIndex(), step.item);
    QCOMPARE(FocusName(form), QStringLiteral("Separat.%1").arg(step.item));
    QCOMPARE(form.Special->isEnabled(), step.item == 4);
  }
}

void Form1Test::separatClickKeepsSpecialText() {
  ShownForm shown;
  TForm1& form = *shown.form;
  QTest::mouseClick(form.Separat->Item(4), Qt::LeftButton);
  QVERIFY(form.Special->isEnabled());
  QTest::keyClicks(form.Special, "; ");
  QTest::mouseClick(form.Separat->Item(1), Qt::LeftButton);
  QVERIFY(!form.Special->isEnabled());
  QCOMPARE(form.Special->text(), QString("; "));
  QTest::mouseClick(form.Separat->Item(4), Qt::LeftButton);
  QVERIFY(form.Special->isEnabled());
  QCOMPARE(form.Special->text(), QString("; "));
}

void Form1Test::aboutBox() {
  ShownForm shown;
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SeenBox box;
    QString copied;
    QGuiApplication::clipboard()->setText("before the box");
    ModalAnswer answer([&](QWidget* modal) {
      // Ctrl+C copies the box's text, for an operator to paste elsewhere.
      QTest::keyClick(modal, Qt::Key_C, Qt::ControlModifier);
      copied = QGuiApplication::clipboard()->text();
      box = ReadAndClose(modal, key);
    });
    QTest::mouseClick(shown.form->Button3, Qt::LeftButton);
    QVERIFY(answer.Seen());
    QCOMPARE(copied, box.text);
    QCOMPARE(box.caption, QString("Information"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.text, QString("Programme de transfert depuis \nle Nicolet NIC 2081\nsous Win32 par GPIB"));
    QCOMPARE(box.buttons, QStringList{"OK"});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(box.geometry.topLeft(), QPoint((screen.width() - box.geometry.width()) / 2,
                                            (screen.height() - box.geometry.height()) / 2));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(shown.form->isVisible());
  }
}

void Form1Test::buttonsFollowTheClientHeight() {
  ShownForm shown;
  TForm1& form = *shown.form;
  for (const int height : {250, 180, 203}) {
    form.setFixedSize(367, height);
    QCOMPARE(form.height(), height);
    for (QWidget* button : {static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Button2),
                            static_cast<QWidget*>(form.Button3)})
      QCOMPARE(button->y(), height - 45);
  }
  QCOMPARE(form.Button3->x(), 8);
  QCOMPARE(form.Button1->x(), 104);
  QCOMPARE(form.Button2->x(), 200);
  QCOMPARE(form.ProgressBar1->y(), 128);
}

// Under a UTF-8 character locale, and under the C locale that names no
// encoding, the bytes are UTF-8: what a terminal hands to nicolet2081-cli -s
// for the same text.
void Form1Test::specialTextInTheLocaleEncoding_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("empty") << QString() << QByteArray();
  QTest::newRow("blanks kept") << QString(" ; ") << QByteArray(" ; ");
  QTest::newRow("accented") << QString::fromUtf8("é") << QByteArray("\xC3\xA9");
  QTest::newRow("degree sign") << QString::fromUtf8("°") << QByteArray("\xC2\xB0");
  QTest::newRow("arrow, outside every single-byte page") << QString::fromUtf8("a→b") << QByteArray("a\xE2\x86\x92" "b");
  QTest::newRow("outside the 16-bit plane") << QString::fromUtf8("😀") << QByteArray("\xF0\x9F\x98\x80");
  QTest::newRow("control character kept") << QString(QChar(0x1A)) << QByteArray("\x1A");
}

void Form1Test::specialTextInTheLocaleEncoding() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  const QByteArray previous = setlocale(LC_CTYPE, nullptr);
  const auto restore = qScopeGuard([&] { setlocale(LC_CTYPE, previous.constData()); });
  for (const char* locale : {"C.UTF-8", "C"}) {
    QVERIFY2(setlocale(LC_CTYPE, locale) != nullptr, locale);
    QCOMPARE(QByteArray::fromStdString(app::qt::ToLocaleText(text)), bytes);
  }
}

// Under a single-byte locale the text takes that locale's bytes, and a
// character it cannot hold is refused, named, never written as a stand-in.
void Form1Test::specialTextThatTheEncodingCannotHoldIsRefused() {
  const QByteArray previous = setlocale(LC_CTYPE, nullptr);
  const auto restore = qScopeGuard([&] { setlocale(LC_CTYPE, previous.constData()); });
  if (setlocale(LC_CTYPE, "fr_FR.ISO-8859-1") == nullptr)
    QFAIL("fr_FR.ISO-8859-1 is not installed (scripts/ensure-french-locale.sh)");
  QCOMPARE(app::qt::ToLocaleText(QString::fromUtf8("é°;")), std::string("\xE9\xB0;"));
  for (const char* refused : {"a→b", "€"}) {
    const QString text = QString::fromUtf8(refused);
    try {
      app::qt::ToLocaleText(text);
      QFAIL(refused);
    } catch (const app::UnwritableTextError& error) {
      const QString named = QString::fromUtf8("« ") + text.at(text.size() == 1 ? 0 : 1) + QString::fromUtf8(" »");
      QVERIFY2(QString::fromUtf8(error.what()).contains(named), error.what());
    }
  }
}

QTEST_MAIN(Form1Test)
#include "form1_test.moc"

// Helpers for driving the window in-process: an answer for the next modal
// dialog, and a save dialog stand-in that answers from a list.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/qt/save_dialog.h"

namespace window_testing {

// The code under test waits for a modal dialog in its own event loop, so the
// answer comes from a timer: it waits for the dialog to be shown, then hands
// it to `answer`, which must close it. A dialog still open `timeoutMs` after
// the answer is closed by force and counted as not answered, so that a
// wrong answer fails the test instead of hanging it.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QWidget*)> answer, int timeoutMs = 5000)
      : answer_(std::move(answer)), timeoutMs_(timeoutMs) {
    clock_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  // A dialog was shown and the answer closed it.
  bool Seen() const { return seen_ && !stuck_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (answered_ != nullptr) {
      if (modal != answered_) {
        timer_.stop();
      } else if (clock_.elapsed() > timeoutMs_) {
        stuck_ = true;
        answered_->close();
      }
      return;
    }
    if (modal != nullptr && modal->isVisible()) {
      seen_ = true;
      answered_ = modal;
      clock_.restart();
      answer_(modal);
    } else if (clock_.elapsed() > timeoutMs_) {
      timer_.stop();
    }
  }

  std::function<void(QWidget*)> answer_;
  int timeoutMs_;
  QElapsedTimer clock_;
  QTimer timer_;
  QWidget* answered_ = nullptr;
  bool seen_ = false;
  bool stuck_ = false;
};

// Answers the window's save dialog with the names given, one per call; no
// name left means the operator cancelled.
class ScriptedChooser final : public app::qt::SaveFileChooser {
 public:
  explicit ScriptedChooser(QStringList answers = {}) : answers_(std::move(answers)) {}
  std::optional<QString> Execute(QWidget*) override {
    ++calls;
    if (answers_.isEmpty()) return std::nullopt;
    return answers_.takeFirst();
  }
  int calls = 0;

 private:
  QStringList answers_;
};

// What a message box showed before it was closed.
struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QRect geometry;
};

inline SeenBox ReadAndClose(QWidget* widget, Qt::Key key = Qt::Key_Return) {
  SeenBox seen;
  auto* box = qobject_cast<QMessageBox*>(widget);
  if (box == nullptr) {
    widget->close();
    return seen;
  }
  seen.caption = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
  seen.geometry = box->frameGeometry();
  QTest::keyClick(box, key);
  return seen;
}

}  // namespace window_testing

#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/rom_fixture.h"
#include "ui/border_box.h"
#include "ui/frm_tamo.h"
#include "ui/vic_display.h"

namespace tamo::test {

// Pumps events until `done` holds, for up to a second: the debugger panel's paced refreshes
// come from a timer, so its controls show a state a little after the pass that made it.
inline bool pumpUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return done();
}

// A main window loaded from a fixture ROM set and past the second start-up stage, but with
// `Timer1` not started: the tests drive the run loop themselves.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(const std::vector<uint8_t>& resetCode = idleCode(),
                      WindowOptions options = {})
      : window_(std::make_unique<frmTamo>(options)) {
    window_->Form_Load(fixtureRoms(resetCode));
    m.start();
  }

  // Queues a key press as the window system delivers it; it is handled in the next pump.
  void postKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QCoreApplication::postEvent(window_->windowHandle(),
                                new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
  }
  void postText(const QString& text) {
    for (const QChar c : text) postKey(0, Qt::NoModifier, QString(c));
  }

  template <typename T>
  T* control(const char* name) {
    T* found = window_->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  std::unique_ptr<frmTamo> window_;
  frmTamo& window = *window_;
  Machine& m = window_->machine();
};

// Answers every message box the moment it is shown, remembering its title, text and buttons.
class MessageBoxAnswerer : public QObject {
 public:
  struct Seen {
    std::string text;
    QMessageBox::StandardButtons buttons;
    bool offersStop;  // a button "Stop" besides
  };

  MessageBoxAnswerer() { qApp->installEventFilter(this); }
  ~MessageBoxAnswerer() override { qApp->removeEventFilter(this); }

  // Run after each box is answered, inside the run loop's event handling.
  std::function<void()> afterAnswer;
  // Whether to answer the next box with its "Stop" button instead of OK.
  std::function<bool()> answerStop = [] { return false; };
  std::vector<Seen> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box != nullptr && event->type() == QEvent::Show) {
      auto* stop = box->findChild<QAbstractButton*>("Stop");
      seen.push_back({box->text().toStdString(), box->standardButtons(), stop != nullptr});
      QPointer<QMessageBox> target(box);
      const bool answerWithStop = stop != nullptr && answerStop();
      QMetaObject::invokeMethod(
          this,
          [this, target, answerWithStop] {
            if (target) {
              auto* button = answerWithStop ? target->findChild<QAbstractButton*>("Stop")
                                            : target->button(QMessageBox::Ok);
              button->click();
            }
            if (afterAnswer) afterAnswer();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace tamo::test

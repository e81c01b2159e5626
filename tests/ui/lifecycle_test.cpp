/*
 * Runs the machine's loop inside a live window and checks how it starts, halts, goes on after a
 * reset and ends. Most fixtures load a few bytes of 6502 code at the reset address that bring
 * about one situation, such as a halt or a frame that never ends. The loop returns only when the
 * window is closed, so timers set beforehand do the closing, press reset or look at the state
 * while it runs. Message boxes block in the same way and need an answer arranged before they come
 * up.
 */
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

using LifecycleTest = WindowTest;

TEST_F(LifecycleTest, ClosingTheWindowEndsTheRunLoop) {
  window.showCentred();
  // Has to be set before the loop is entered, as the call below does not return until the window
  // is closed.
  QTimer::singleShot(20, &window, &QWidget::close);
  m.cpuloop();
  EXPECT_EQ(m.runState, RunState::kEnded);
  EXPECT_FALSE(window.isVisible());
  EXPECT_GT(m.frameEnds, 0u);
}

TEST_F(LifecycleTest, ClosedBeforeTheFirstTickNothingRuns) {
  window.close();
  m.cpuloop();
  EXPECT_EQ(m.instructions, 0u);
}

// NOP, ORA ($00,X), then JMP $FCE5.
class OpcodeOneTest : public WindowTest {
 protected:
  // From $FCE2 on: NOP there, ORA at $FCE3 and JMP at $FCE5, which jumps to itself.
  OpcodeOneTest() : WindowTest({0xEA, 0x01, 0x00, 0x4C, 0xE5, 0xFC}) {}
};

TEST_F(OpcodeOneTest, RunsOnUntilTheWindowCloses) {
  window.showCentred();
  QTimer::singleShot(50, &window, &QWidget::close);
  m.cpuloop();
  EXPECT_EQ(m.runState, RunState::kEnded);
  EXPECT_FALSE(window.programEnded()) << "only closing the window ends it";
  // One pass through the code is three instructions, so more than three means that the closing
  // jump went round.
  EXPECT_GT(m.instructions, 3u);
}

TEST_F(OpcodeOneTest, Timer1TicksOnceIntoTheSecondStageAndTheRunLoop) {
  // Both start with values other than those expected at the end, so the checks show that the tick
  // changed them.
  m.skiplevel = 0;
  m.deb = kTrue;
  window.showCentred();
  window.startTimer1();
  EXPECT_EQ(m.instructions, 0u) << "the tick comes from the event loop";
  QTimer::singleShot(100, &window, &QWidget::close);
  QElapsedTimer waited;
  waited.start();
  // The time limit turns a loop that never ends into a failed check instead of a hanging test.
  while (m.runState != RunState::kEnded && waited.elapsed() < 5000) {
    window.pumpEvents();
    QThread::msleep(1);
  }
  EXPECT_EQ(m.runState, RunState::kEnded);
  EXPECT_GT(m.instructions, 0u);
  EXPECT_EQ(m.skiplevel, 3);
  EXPECT_EQ(m.deb, kFalse);
  auto* timer1 = control<QTimer>("Timer1");
  EXPECT_FALSE(timer1->isActive());
  EXPECT_EQ(timer1->interval(), 0);
}

class DebuggerLoopTest : public WindowTest {
 protected:
  // SEI, then JMP to itself.
  DebuggerLoopTest() : WindowTest({0x78, 0x4C, 0xE3, 0xFC}, WindowOptions{.debugger = true}) {}
};

// With the panel in view, the tick starts debug mode: the panel is live from the first pass.
TEST_F(DebuggerLoopTest, Timer1StartsDebugModeWithThePanelInView) {
  window.showCentred();
  QTimer::singleShot(100, &window, &QWidget::close);
  window.startTimer1();
  QElapsedTimer waited;
  waited.start();
  while (m.runState != RunState::kEnded && waited.elapsed() < 5000) {
    window.pumpEvents();
    QThread::msleep(1);
  }
  ASSERT_EQ(m.runState, RunState::kEnded);
  EXPECT_EQ(m.deb, kTrue);
  // The panel may be redrawn a little after the loop's end, so this waits for it. The PC rests at
  // $FCE3, where the JMP to itself stands; its opcode is the 4C checked next.
  EXPECT_TRUE(pumpUntil([&] { return control<QLineEdit>("Text6")->text() == "FCE3"; }))
      << control<QLineEdit>("Text6")->text().toStdString();
  EXPECT_EQ(control<QLineEdit>("Text9")->text(), "4C");
  EXPECT_EQ(control<QLineEdit>("Text5")->text(), "FF");
  EXPECT_TRUE(control<QCheckBox>("Check4")->isChecked()) << "I flag";
}

class HaltTest : public WindowTest {
 protected:
  HaltTest() : WindowTest(haltingCode()) {}
};

// The halted machine waits for events instead of spinning; the reset key runs the reset
// code again, which meets the opcode a second time.
TEST_F(HaltTest, UnimplementedOpcodeReportsOnceAndWaitsForTheResetKey) {
  MessageBoxAnswerer answerer;
  uint64_t waitsWhileHalted = 0;
  // The first box sets up a reset 100 ms later, time in which a spinning loop would run up its
  // wait count. The second box, from the same opcode met again, closes the window and so ends the
  // loop.
  answerer.afterAnswer = [&] {
    if (answerer.seen.size() == 1) {
      QTimer::singleShot(100, &window, [&] {
        // Read before the key is posted, so that the waits after the restart don't count.
        waitsWhileHalted = window.eventWaits();
        postKey(Qt::Key_QuoteLeft, Qt::NoModifier, "`");
      });
    } else {
      window.close();
    }
  };
  m.cpuloop();

  ASSERT_EQ(answerer.seen.size(), 2u);
  for (const auto& seen : answerer.seen) {
    EXPECT_EQ(seen.text, "Unimplemented opcode $02 at $FCFF");
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  }
  EXPECT_LT(waitsWhileHalted, 20u) << "a halted machine must block, not spin";
  // The reset code counts its runs in this cell, so 2 means the reset key ran it from its start
  // and did not just resume.
  EXPECT_EQ(m.mem[0x0400], 2) << "the reset code ran twice";
}

// BRK, then JMP back to it: a box after every BRK, until Stop is chosen.
class BrkStormTest : public WindowTest {
 protected:
  // BRK lies at $FCE2 and the JMP back to it at $FCE4, so the message names $FCE2 each time.
  BrkStormTest() : WindowTest({0x00, 0xEA, 0x4C, 0xE2, 0xFC}) {}
};

TEST_F(BrkStormTest, StopLeavesTheStormAndTheResetKeyStartsItAgain) {
  MessageBoxAnswerer answerer;
  // Stop is chosen on the third box and again on the fifth; the others get OK, after which the
  // program runs on into the next BRK.
  answerer.answerStop = [&] { return answerer.seen.size() == 3 || answerer.seen.size() == 5; };
  uint64_t waitsWhileHalted = 0;
  QString titleBefore;
  QString titleHalted;
  QString titleAfterReset;
  // Box 1 gives the normal title. Box 3 is stopped, and 100 ms later the halted state is looked at
  // and reset triggered. Box 4 shows that the machine runs again. Box 5 is stopped and the window
  // closes 50 ms later, a gap in which a sixth box would show that Stop had failed.
  answerer.afterAnswer = [&] {
    if (answerer.seen.size() == 1) titleBefore = window.windowTitle();
    if (answerer.seen.size() == 3) {
      QTimer::singleShot(100, &window, [&] {
        waitsWhileHalted = window.eventWaits();
        titleHalted = window.windowTitle();
        EXPECT_EQ(m.runState, RunState::kHalted);
        control<QAction>("machineReset")->trigger();
      });
    } else if (answerer.seen.size() == 4) {
      titleAfterReset = window.windowTitle();
    } else if (answerer.seen.size() == 5) {
      QTimer::singleShot(50, &window, &QWidget::close);
    }
  };
  m.cpuloop();

  ASSERT_EQ(answerer.seen.size(), 5u) << "a box came after Stop";
  for (const auto& seen : answerer.seen) {
    EXPECT_EQ(seen.text, "BRK instruction intercepted at FCE2");
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_TRUE(seen.offersStop);
  }
  EXPECT_LT(waitsWhileHalted, 20u) << "a stopped machine must block, not spin";
  EXPECT_EQ(m.runState, RunState::kEnded);
  // The title says the machine is halted until the reset.
  EXPECT_FALSE(titleBefore.isEmpty());
  EXPECT_EQ(titleHalted, titleBefore + " - halted");
  EXPECT_EQ(titleAfterReset, titleBefore);
}

// LDA #0, STA $D012, JMP back: no frame ever ends, yet the window takes its events, so the
// Reset entry and closing work, in real time and at warp speed.
class LineResetTest : public WindowTest {
 protected:
  // Writing 0 to $D012 on every round keeps the raster line from ever reaching the last one, so no
  // frame can end.
  LineResetTest() : WindowTest({0xA9, 0x00, 0x8D, 0x12, 0xD0, 0x4C, 0xE2, 0xFC}) {}
};

TEST_F(LineResetTest, TheWindowStillTakesEventsAndCloses) {
  for (const bool warp : {false, true}) {
    SCOPED_TRACE(warp ? "warp" : "real time");
    m.setRealTime(!warp);
    // The first round leaves the machine ended, so the state and the PC must be put back before
    // the second.
    m.runState = RunState::kRunning;
    m.PC = cell::kReset;
    // The window's counters run on over both rounds, so each round is compared with its own
    // starting values.
    const uint64_t withinFrames = window.eventsWithinFrames();
    const uint64_t paceWaits = window.paceWaits();
    window.showCentred();
    bool resetSeen = false;
    QTimer::singleShot(30, &window, [&] {
      // The program never touches X, so a 0 right after the trigger can only come from the reset,
      // and shows that it acts at once.
      m.Xreg = 0x77;
      control<QAction>("machineReset")->trigger();
      resetSeen = m.Xreg == 0;
    });
    QTimer::singleShot(80, &window, &QWidget::close);
    QElapsedTimer ran;
    ran.start();
    m.cpuloop();
    EXPECT_LT(ran.elapsed(), 2000);
    EXPECT_EQ(m.runState, RunState::kEnded);
    EXPECT_TRUE(resetSeen);
    EXPECT_EQ(m.frameEnds, 0u);
    // With no frame end to take events at, each mode has its own way: at warp speed events are
    // taken within the frame, in real time during the waits that keep the pace.
    if (warp) {
      EXPECT_GT(window.eventsWithinFrames(), withinFrames);
    } else {
      EXPECT_GT(window.paceWaits(), paceWaits);
    }
  }
}

TEST_F(LifecycleTest, MessageBoxIsModalWithOkOnly) {
  // Created first, because the call below returns only after the box is answered.
  MessageBoxAnswerer answerer;
  window.messageBox("BRK instruction intercepted at C004");
  ASSERT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(answerer.seen[0].text, "BRK instruction intercepted at C004");
  EXPECT_EQ(answerer.seen[0].buttons, QMessageBox::Ok);
}

// Where the window system sends a held key's repeats as a release and a press with one time
// stamp, or flags them, they must not answer a message: only a fresh press does.
TEST_F(LifecycleTest, RepeatsOfAHeldKeyDoNotAnswerAMessage) {
  // Sets the time stamp by hand, as it is what tells a repeat from a fresh press here. The event
  // belongs to Qt's queue once posted.
  auto post = [](QWindow* target, QEvent::Type type, quint64 time, bool repeat) {
    auto* event = new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, 0, 0, 0, "\r", repeat);
    event->setTimestamp(time);
    QCoreApplication::postEvent(target, event);
  };
  bool shownAfterRepeats = false;
  bool freshPressPosted = false;
  bool leftUnanswered = false;
  // Turns null if the box is deleted, so the later timers can tell that it is gone instead of
  // using a dead pointer.
  QPointer<QWidget> box;
  // Fires when the box's own event loop is running, the first moment at which there is a modal
  // widget to find.
  QTimer::singleShot(0, &window, [&] {
    box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    box->activateWindow();  // the answer goes to the box's focused button
  });
  // Both forms of a repeat: a release and a press that share the time 1000 without a flag, then a
  // pair at 1040 that is flagged.
  QTimer::singleShot(50, &window, [&] {
    QWindow* target = box->windowHandle();
    post(target, QEvent::KeyRelease, 1000, false);
    post(target, QEvent::KeyPress, 1000, false);
    post(target, QEvent::KeyRelease, 1040, true);
    post(target, QEvent::KeyPress, 1040, true);
  });
  // Had a repeat answered the box, it would be gone or hidden here and the flag would stay false.
  // The press at 1500 is unflagged and has no release with its time, so it counts as fresh.
  QTimer::singleShot(100, &window, [&] {
    if (!box) return;
    shownAfterRepeats = box->isVisible();
    freshPressPosted = true;
    post(box->windowHandle(), QEvent::KeyPress, 1500, false);
  });
  // A way out if the fresh press is ignored too: the box is closed after a second, so the test
  // fails instead of hanging.
  QTimer::singleShot(1000, &window, [&] {
    if (!box) return;
    leftUnanswered = true;
    box->close();
  });
  window.messageBox("Unimplemented opcode $02 at $FD27");
  EXPECT_TRUE(shownAfterRepeats) << "a repeat answered the message";
  EXPECT_TRUE(freshPressPosted);
  EXPECT_FALSE(leftUnanswered) << "a fresh press did not answer the message";
}

}  // namespace
}  // namespace tamo::test

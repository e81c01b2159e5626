#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "tests/ui/window_fixture.h"

namespace tamo::test {
namespace {

using LifecycleTest = WindowTest;

TEST_F(LifecycleTest, ClosingTheWindowEndsTheRunLoop) {
  window.showCentred();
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

class ProgramEndTest : public WindowTest {
 protected:
  ProgramEndTest() : WindowTest({0xEA, 0x01}) {}  // NOP, then opcode $01
};

TEST_F(ProgramEndTest, OpcodeOneEndsTheProgram) {
  m.cpuloop();
  EXPECT_TRUE(window.programEnded());
  EXPECT_EQ(m.instructions, 2u);
}

TEST_F(ProgramEndTest, Timer1TicksOnceIntoTheSecondStageAndTheRunLoop) {
  m.skiplevel = 0;
  m.deb = kTrue;
  window.startTimer1();
  EXPECT_EQ(m.instructions, 0u) << "the tick comes from the event loop";
  QElapsedTimer waited;
  waited.start();
  while (!window.programEnded() && waited.elapsed() < 5000) {
    window.pumpEvents();
    QThread::msleep(1);
  }
  EXPECT_TRUE(window.programEnded());
  EXPECT_EQ(m.skiplevel, 3);
  EXPECT_EQ(m.deb, kFalse);
  auto* timer1 = control<QTimer>("Timer1");
  EXPECT_FALSE(timer1->isActive());
  EXPECT_EQ(timer1->interval(), 0);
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
  answerer.afterAnswer = [&] {
    if (answerer.seen.size() == 1) {
      QTimer::singleShot(100, [&] {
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
  EXPECT_EQ(m.mem[0x0400], 2) << "the reset code ran twice";
}

TEST_F(LifecycleTest, MessageBoxIsModalWithOkOnly) {
  MessageBoxAnswerer answerer;
  window.messageBox("BRK instruction intercepted at C004");
  ASSERT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(answerer.seen[0].text, "BRK instruction intercepted at C004");
  EXPECT_EQ(answerer.seen[0].buttons, QMessageBox::Ok);
}

}  // namespace
}  // namespace tamo::test

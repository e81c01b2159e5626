#include "common/autostart.h"

#include <gtest/gtest.h>

#include "core/designed_model.h"
#include "tests/support/machine_fixture.h"

namespace tamo::test {
namespace {

class AutostartTest : public MachineTest {
 protected:
  AutostartTest() {
    m.mem[cell::kScreenPage] = 0x04;
    std::fill(m.mem.begin() + 0x0400, m.mem.begin() + 0x0400 + 1000, ' ');
  }

  // Writes a row of the text screen in screen codes (letters 1-26, other marks as they are).
  void showRow(int row, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      m.mem[0x0400 + row * 40 + static_cast<int>(i)] =
          static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 1 : c);
    }
  }
  // Keys typed so far: those in the keyboard buffer and those waiting for room in it.
  size_t typedKeys() const { return m.mem[0xC6] + m.pendingKeys.size(); }
  void frameEnd(Autostart& start) { start.onFrameEnd(designed, toolkit); }

  DesignedModel designed{m};
};

TEST_F(AutostartTest, TypesTheBasicLinesAtReadyOnce) {
  Autostart start("LOAD\"*\",8\nRUN\n", "", "");
  showRow(3, "READY.");
  m.frameEnds = 1;
  frameEnd(start);
  EXPECT_TRUE(start.finished());
  EXPECT_EQ(typedKeys(), 14u);
  frameEnd(start);
  ++m.frameEnds;
  frameEnd(start);
  EXPECT_EQ(typedKeys(), 14u);
  EXPECT_TRUE(toolkit.messages.empty());
}

// The lines go where the cursor is: they wait while it stands on a half-typed line or while
// a program runs (the editor does not blink the cursor), READY. on the screen or not.
TEST_F(AutostartTest, WaitsForTheCursorOnAnEmptyRowOfTheWaitingEditor) {
  Autostart start("RUN\n", "", "");
  showRow(3, "READY.");
  m.mem[0xD6] = 4;  // the cursor's row
  struct Step {
    const char* cursorRow;
    uint8_t blinkOff;
    bool typed;
  };
  for (const Step& step : {Step{"LOA", 0, false}, Step{"", 1, false}, Step{"", 0, true}}) {
    SCOPED_TRACE(step.cursorRow);
    showRow(4, "          ");
    showRow(4, step.cursorRow);
    m.mem[0xCC] = step.blinkOff;
    ++m.frameEnds;
    frameEnd(start);
    EXPECT_EQ(start.finished(), step.typed);
    EXPECT_EQ(typedKeys(), step.typed ? 4u : 0u);
  }
}

// Debug mode pumps events before every pass: the wait for a prompt counts frames, not calls.
TEST_F(AutostartTest, WaitsForThePromptByFramesAndThenGivesUp) {
  Autostart start("RUN\n", "", "");
  for (int call = 0; call < 10000; ++call) frameEnd(start);
  EXPECT_FALSE(start.finished());
  EXPECT_TRUE(toolkit.messages.empty());
  for (int frame = 0; frame < 3000; ++frame) {
    ++m.frameEnds;
    frameEnd(start);
  }
  EXPECT_TRUE(start.finished());
  EXPECT_EQ(typedKeys(), 0u);
  EXPECT_EQ(toolkit.messages,
            std::vector<std::string>{"The machine showed no prompt; the program was not started"});
}

TEST_F(AutostartTest, AtTheMonitorsPromptTypesItsLinesOrRefuses) {
  showRow(5, ">");
  m.mem[0xD6] = 5;  // the cursor's row
  Autostart machineCode("LOAD\"*\",8,1\n", "L \"*\"\n", "");
  ++m.frameEnds;
  frameEnd(machineCode);
  EXPECT_EQ(typedKeys(), 6u);

  m.pendingKeys.clear();
  m.mem[0xC6] = 0;
  Autostart basic("RUN\n", "", "NEEDS BASIC");
  frameEnd(basic);
  EXPECT_TRUE(basic.finished());
  EXPECT_EQ(typedKeys(), 0u);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"NEEDS BASIC"});
}

}  // namespace
}  // namespace tamo::test

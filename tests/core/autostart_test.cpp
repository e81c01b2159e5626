#include "common/autostart.h"

#include <gtest/gtest.h>

#include "core/designed_model.h"
#include "core/screen_text.h"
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

// Debug mode pumps events before every pass: the wait for a prompt counts frames, not calls,
// ten seconds of the machine's frames.
TEST_F(AutostartTest, WaitsTenSecondsOfFramesForThePromptAndThenGivesUp) {
  struct Case {
    double framesPerSecond;
    int frames;
  };
  for (const Case c : {Case{Autostart::kDesignedFramesPerSecond, 1264}, Case{50.125, 502}}) {
    SCOPED_TRACE(c.frames);
    toolkit.messages.clear();
    Autostart start("RUN\n", "", "", c.framesPerSecond);
    for (int call = 0; call < 10000; ++call) frameEnd(start);
    for (int frame = 2; frame < c.frames; ++frame) {  // the calls above counted one
      ++m.frameEnds;
      frameEnd(start);
    }
    EXPECT_FALSE(start.finished());
    EXPECT_TRUE(toolkit.messages.empty());
    ++m.frameEnds;
    frameEnd(start);
    EXPECT_TRUE(start.finished());
    EXPECT_TRUE(start.failed());
    EXPECT_EQ(typedKeys(), 0u);
    EXPECT_EQ(toolkit.messages, std::vector<std::string>{
                                    "The machine showed no prompt within 10 seconds; the program "
                                    "was not started"});
  }
}

// After a reset the old screen's READY. is no prompt: the screen is blanked until the KERNAL
// prints its own.
TEST_F(AutostartTest, AfterAResetTheOldPromptIsForgotten) {
  showRow(3, "READY.");
  Autostart::forgetScreen(designed);
  Autostart start("RUN\n", "", "");
  ++m.frameEnds;
  frameEnd(start);
  EXPECT_FALSE(start.finished());
  EXPECT_EQ(screenRow(m, 3), std::string(40, ' '));
}

// A program from its host file goes into memory at the prompt: BASIC at the start of BASIC,
// its lines linked for their new place and the variables after it; machine code at its own
// address. Only the start is typed.
TEST_F(AutostartTest, AHostProgramGoesIntoMemoryAndOnlyItsStartIsTyped) {
  showRow(3, "READY.");
  m.mem[0x2B] = 0x01;  // BASIC starts at $0801
  m.mem[0x2C] = 0x08;
  // 10 PRINT, saved from $1C01 with a stale link: relinked at $0801.
  const std::vector<uint8_t> basic = {0x01, 0x1C, 0x09, 0x1C, 0x0A, 0x00, 0x99, 0x00, 0x00, 0x00};
  Autostart runBasic("RUN\n", "", "", Autostart::kDesignedFramesPerSecond, {basic, true});
  ++m.frameEnds;
  frameEnd(runBasic);
  ASSERT_TRUE(runBasic.finished());
  EXPECT_EQ(typedKeys(), 4u);
  const std::vector<uint8_t> program(m.mem.begin() + 0x0801, m.mem.begin() + 0x0809);
  EXPECT_EQ(program, (std::vector<uint8_t>{0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x00, 0x00}));
  EXPECT_EQ(m.mem[0x2D] | m.mem[0x2E] << 8, 0x0809);
  EXPECT_EQ(m.mem[0xAE] | m.mem[0xAF] << 8, 0x0809);

  const std::vector<uint8_t> code = {0x00, 0xC0, 0xEE, 0x20, 0xD0, 0x60};
  Autostart runCode("SYS49152\n", "", "", Autostart::kDesignedFramesPerSecond, {code, false});
  ++m.frameEnds;
  frameEnd(runCode);
  EXPECT_EQ(std::vector<uint8_t>(m.mem.begin() + 0xC000, m.mem.begin() + 0xC004),
            (std::vector<uint8_t>{0xEE, 0x20, 0xD0, 0x60}));
  EXPECT_EQ(m.mem[0x2D] | m.mem[0x2E] << 8, 0x0809) << "machine code leaves BASIC's pointers";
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

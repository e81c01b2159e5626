// The built-in ROM set end to end: boot, screen editor and monitor commands, typed
// through the machine's keyboard buffer as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "booted_machine.h"

namespace tamo::test {
namespace {

// Types commands at a freshly booted machine and checks what comes back on screen rows, in the
// cursor position and in memory. GoogleTest builds a new fixture, and so a new machine, for each
// test, which is why rows can be given as fixed offsets: a first command stands on kPromptRow and
// its answer starts one row below. Tests that clear the screen first count from row 0 instead. The
// result of type() or press() is asserted before the rows are read, so a failed entry ends the
// test there. The parameterised suites derive from the same fixture and share its closing checks.
constexpr int kPromptRow = 3;  // below the banner's two lines and a blank one
constexpr int kLastRow = kTextRows - 1;

// Pads to four upper-case digits, as the monitor prints addresses: 0x140 gives "0140". The buffer
// holds seven characters and the terminator, ample for a 16-bit address.
std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// Every test also checks that the ROM code kept to the opcodes of the original table
// and caused no message.
class MonitorTest : public ::testing::Test, public BootedMachine {
 protected:
  // Runs even when an ASSERT has ended the test body early. The streamed front() is evaluated only
  // if the check before it fails, so it is not called on an empty list.
  void TearDown() override {
    EXPECT_EQ(machine.offTableInstructions, 0u);
    EXPECT_NE(machine.runState, RunState::kHalted);
    EXPECT_TRUE(toolkit.messages.empty()) << toolkit.messages.front();
  }
};

TEST_F(MonitorTest, BootShowsBannerAndPromptWithTheCursorAfterIt) {
  ASSERT_TRUE(entered);
  ASSERT_TRUE(runUntilWaiting());
  EXPECT_EQ(row(0), "TAMO EMU MONITOR");
  EXPECT_EQ(row(1), "H OR ? LISTS THE COMMANDS");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(kPromptRow), ">");
  EXPECT_EQ(cursorRow(), kPromptRow);
  // Column 1 holds a blank after the ">", which row() does not show because it drops trailing
  // blanks.
  EXPECT_EQ(cursorColumn(), 2);
  EXPECT_EQ(machine.mem[cell::kBorderColour], 14);
  EXPECT_EQ(machine.mem[cell::kBackgroundColour], 6);
  EXPECT_EQ(machine.mem[cell::kScreenPage], 4);
  EXPECT_EQ(machine.mem[cell::kKeyBufferSize], 10);
  EXPECT_EQ(machine.caption, "Tamo Emu, Rom Revision Unkown ");
  EXPECT_GT(toolkit.presentedFrames, 0);
}

// In real time the machine spends 985,248 cycles a second: the cursor is shown and hidden
// again two to three times in as many cycles.
TEST_F(MonitorTest, CursorBlinksEveryTwentyFramesTwoToThreeTimesASecond) {
  ASSERT_TRUE(runUntilWaiting());
  std::vector<uint64_t> changes;
  std::vector<uint64_t> cyclesAtChanges;
  // Holds the last code seen in the cursor's cell. Sampling after every single frame makes the
  // recorded frame numbers exact.
  uint8_t cell = screenCode(kPromptRow, 2);
  for (int frame = 0; frame < 80; ++frame) {
    machine.runFrames(1);
    if (screenCode(kPromptRow, 2) != cell) {
      cell = screenCode(kPromptRow, 2);
      changes.push_back(machine.frameEnds);
      cyclesAtChanges.push_back(machine.spentCycles);
    }
  }
  // Four changes fit in 80 frames at 20 frames each. This must be an ASSERT, because the code
  // below reads cyclesAtChanges[2].
  ASSERT_EQ(changes.size(), 4u);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 20u);
  // Changes 0 and 2 are one full blink apart, shown and hidden, or 40 frames. The limits below
  // hold if those frames cost between 328,416 and 492,624 cycles.
  const double secondsPerBlink =
      static_cast<double>(cyclesAtChanges[2] - cyclesAtChanges[0]) / Pacer::kPalCyclesPerSecond;
  EXPECT_GE(1 / secondsPerBlink, 2.0);
  EXPECT_LE(1 / secondsPerBlink, 3.0);
  std::printf("cursor: %.2f blinks a second in real time\n", 1 / secondsPerBlink);
  // Blank is 0x20, and the cursor shows it reversed by setting bit 7, giving 0xA0.
  EXPECT_TRUE(screenCode(kPromptRow, 2) == 0x20 || screenCode(kPromptRow, 2) == 0xA0);
}

TEST_F(MonitorTest, MemoryShowsHexBytesAndTheirScreenCodes) {
  ASSERT_TRUE(type("M C000 C005\n"));
  EXPECT_EQ(row(kPromptRow), "> M C000 C005");
  // The end address C005 falls inside the line, yet the line still shows all eight bytes.
  EXPECT_EQ(row(kPromptRow + 1).substr(0, 31), "C000  A9 70 69 90 00 00 00 00  ");
  const uint8_t program[] = {0xA9, 0x70, 0x69, 0x90, 0x00, 0x00, 0x00, 0x00};
  // The address and two blanks take 6 columns, the hex bytes 23 and two more blanks 2, so the raw
  // bytes start at column 31 and end at 38. They are compared as screen codes because the byte
  // itself is put in the cell.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(screenCode(kPromptRow + 1, 31 + i), program[i]) << i;
  EXPECT_EQ(row(kPromptRow + 2), ">");
}

TEST_F(MonitorTest, MemoryWithoutEndShowsEightLines) {
  ASSERT_TRUE(type("M C000\n"));
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(row(kPromptRow + 1 + line).substr(0, 6), hex4(0xC000 + 8 * line) + "  ");
  }
  EXPECT_EQ(row(kPromptRow + 9), ">");
}

TEST_F(MonitorTest, StoreToTheScreenWritesHello) {
  ASSERT_TRUE(type(": 0400 08 05 0C 0C 0F\n"));
  // $0400 is the first screen cell, and 08 05 0C 0C 0F are the screen codes of H E L L O. They
  // replace only "TAMO " of the banner, hence the comparison of five characters.
  EXPECT_EQ(row(0).substr(0, 5), "HELLO");
  EXPECT_EQ(row(kPromptRow + 1), ">");
}

TEST_F(MonitorTest, FillSetsTheWholeRangeAndNothingElse) {
  ASSERT_TRUE(type("F C100 C1FF AA\n"));
  EXPECT_EQ(machine.mem[0xC0FF], 0x00);
  // The end address belongs to the range. ASSERT stops at the first wrong byte instead of
  // reporting up to 256 of them.
  for (int address = 0xC100; address <= 0xC1FF; ++address) ASSERT_EQ(machine.mem[address], 0xAA);
  EXPECT_EQ(machine.mem[0xC200], 0x00);
}

TEST_F(MonitorTest, GoCallsTheRoutineAndRegistersShowWhatItLeft) {
  // SEC, CLV, LDA #$42, STA $C200, LDX #$07, LDY #$80, RTS
  ASSERT_TRUE(type(": C100 38 B8 A9 42 8D 00 C2 A2 07 A0 80 60\n"));
  ASSERT_TRUE(type("G C100\n"));
  EXPECT_EQ(machine.mem[0xC200], 0x42);
  // Prompt, command and twelve bytes make 2 + 6 + 36 = 44 characters on a 40-column row, so this
  // prompt is one row lower than usual.
  EXPECT_EQ(row(kPromptRow + 2), "> G C100");  // the store line took two rows
  EXPECT_EQ(row(kPromptRow + 3), ">");
  ASSERT_TRUE(type("R\n"));
  // N and C set, bit 5 always set; the stack is back where the monitor called from.
  EXPECT_EQ(row(kPromptRow + 3), "> R");
  // P is 80 + 20 + 01. LDY #$80 is the last load, so it decides N and Z; SEC gives C, CLV keeps V
  // clear, and RTS changes no flag. SP depends on how much the ROM has on the stack when it calls
  // the routine.
  EXPECT_EQ(row(kPromptRow + 4), "A=42 X=07 Y=80 SP=F6 P=A1");
  EXPECT_EQ(row(kPromptRow + 5), ">");
}

// X goes back to the BASIC that entered the monitor with SYS, program and all.
TEST_F(MonitorTest, ExitReturnsToBasicWithItsProgram) {
  // A second machine is needed because the fixture's own starts in the monitor. 57344 is $E000,
  // the address SYS calls to enter it.
  BootedMachine basic(BootTo::kBasic);
  ASSERT_TRUE(basic.type("10 PRINT 42\nSYS 57344\n"));
  EXPECT_EQ(basic.row(0), "TAMO EMU MONITOR");
  ASSERT_TRUE(basic.type("X\n"));
  EXPECT_EQ(basic.row(kPromptRow + 1), "");
  EXPECT_EQ(basic.row(kPromptRow + 2), "READY.") << "the typed SYS line ends with the monitor";
  ASSERT_TRUE(basic.type("RUN\n"));
  // RUN stands on row 6, so its output is on row 7. BASIC prints a blank in place of the sign
  // before a positive number.
  EXPECT_EQ(basic.row(kPromptRow + 4), " 42");
  EXPECT_EQ(basic.row(kPromptRow + 6), "READY.");
}

TEST_F(MonitorTest, ExitGoesOnWithTheProgramThatEnteredIt) {
  BootedMachine basic(BootTo::kBasic);
  // The PRINT after the colon shows that X resumes at the next statement of the running line, not
  // at the READY prompt.
  ASSERT_TRUE(basic.type("10 SYS 57344:PRINT \"BACK\"\nRUN\n"));
  EXPECT_EQ(basic.row(0), "TAMO EMU MONITOR");
  ASSERT_TRUE(basic.type("X\n"));
  EXPECT_EQ(basic.row(kPromptRow + 1), "BACK");
  EXPECT_EQ(basic.row(kPromptRow + 3), "READY.");
}

TEST_F(MonitorTest, HelpListsTheCommands) {
  for (const char* command : {"H\n", "?\n"}) {
    // Clearing first puts the prompt on row 0 in both passes, so the ten help lines take rows 1 to
    // 10 each time.
    ASSERT_TRUE(type("C\n"));
    ASSERT_TRUE(type(command));
    EXPECT_EQ(row(1), "M AAAA [BBBB]   SHOW MEMORY");
    EXPECT_EQ(row(6), "L \"NAME\"        LOAD FROM DRIVE 8");
    EXPECT_EQ(row(7), "S \"NAME\" AAAA BBBB  SAVE TO DRIVE 8");
    EXPECT_EQ(row(9), "H OR ?          THIS LIST");
    EXPECT_EQ(row(10), "X               BACK TO BASIC");
    EXPECT_EQ(row(11), ">");
  }
}

TEST_F(MonitorTest, ClearLeavesOnlyThePrompt) {
  // Fills rows below the banner first, so that the clear has more than the boot screen to remove.
  ASSERT_TRUE(type("M C000\n"));
  ASSERT_TRUE(type("C\n"));
  EXPECT_EQ(row(0), ">");
  for (int r = 1; r < kTextRows; ++r) EXPECT_EQ(row(r), "") << r;
}

TEST_F(MonitorTest, EmptyLineGivesAPromptWithoutError) {
  ASSERT_TRUE(type("\n"));
  // A rejected line would show "?" on this row and the prompt one row further down.
  EXPECT_EQ(row(kPromptRow + 1), ">");
}

TEST_F(MonitorTest, LongOutputScrollsTheScreen) {
  ASSERT_TRUE(type("M 0000 01FF\n"));  // 64 lines
  EXPECT_EQ(row(kLastRow), ">");
  EXPECT_EQ(cursorRow(), kLastRow);
  // The prompt takes the last of 25 rows, leaving 24 lines of 8 bytes: 0x200 - 192 = 0x140. Row 0
  // therefore shows 0140 and row 23 shows 01F8.
  const unsigned firstShown = 0x01FF + 1 - 8 * (kTextRows - 1);
  for (int r = 0; r < kLastRow; ++r) {
    EXPECT_EQ(row(r).substr(0, 6), hex4(firstShown + 8 * r) + "  ") << r;
  }
}

class BadCommandTest : public MonitorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadCommandTest, AnswersWithAQuestionMark) {
  ASSERT_TRUE(type(std::string(GetParam()) + "\n"));
  EXPECT_EQ(row(kPromptRow + 1), "?");
  EXPECT_EQ(row(kPromptRow + 2), ">");
}

// Covers an unknown letter, missing or surplus arguments, a digit that is not hex, numbers that
// are too long, a range that ends before it starts, and arguments to commands that take none.
// "CLEAR" shows that a word is not accepted for its first letter.
INSTANTIATE_TEST_SUITE_P(Lines, BadCommandTest,
                         ::testing::Values("Q", "M", "M G000", "M 12345", "M C005 C000",
                                           "M C000 C005 1", ": 0400", ": 0400 123", ": 0400 0G",
                                           "F C000 C010", "F C010 C000 00", "F C000 C010 00 1", "G",
                                           "G 1 2", "R 1", "C X", "H H", "CLEAR"));

struct EditCase {
  // Becomes part of the test's name, so it must be unique and hold only characters GoogleTest
  // accepts there.
  const char* name;
  std::vector<uint16_t> keys;
  const char* commandRow;
};

class LineEditTest : public MonitorTest, public ::testing::WithParamInterface<EditCase> {};

// Each edit ends in the same command, which shows the test program's line.
TEST_P(LineEditTest, EditsTheLineBeforeReturn) {
  ASSERT_TRUE(press(GetParam().keys));
  EXPECT_EQ(row(kPromptRow), GetParam().commandRow);
  EXPECT_EQ(row(kPromptRow + 1).substr(0, 14), "C000  A9 70 69");
  EXPECT_EQ(row(kPromptRow + 2), ">");
}

// The counts of cursor steps depend on the typed text. In "M CX000 C000" the cursor stands at
// offset 12, and 8 steps left bring it to 4, just right of the X that Delete removes. In "M D000
// C000" 9 steps from offset 11 reach the D at 2. Return then takes the whole line, although the
// cursor is in its middle.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditTest,
    ::testing::Values(
        EditCase{"DeleteRemovesTheCharacterLeftOfTheCursor",
                 keysOf("M C0X") + std::vector<uint16_t>{kKeyDelete} + keysOf("00 C000\n"),
                 "> M C000 C000"},
        EditCase{"DeleteInsideTheLinePullsTheRestLeft",
                 keysOf("M CX000 C000") + std::vector<uint16_t>(8, kKeyLeft) +
                     std::vector<uint16_t>{kKeyDelete} + keysOf("\n"),
                 "> M C000 C000"},
        EditCase{"LeftThenTypingOverwrites",
                 keysOf("M D000 C000") + std::vector<uint16_t>(9, kKeyLeft) + keysOf("C\n"),
                 "> M C000 C000"},
        EditCase{"RightStepsOverCharacters",
                 keysOf("M C000 C0") +
                     std::vector<uint16_t>{kKeyLeft, kKeyLeft, kKeyRight, kKeyRight} +
                     keysOf("00\n"),
                 "> M C000 C000"},
        EditCase{"DownAndUpComeBackToTheLine",
                 keysOf("M C000") + std::vector<uint16_t>{kKeyDown, kKeyUp} + keysOf(" C000\n"),
                 "> M C000 C000"},
        EditCase{"UpOntoAnOldLineRunsItAgain",
                 keysOf("M C000 C000\n") + std::vector<uint16_t>{kKeyUp, kKeyUp, kKeyReturn},
                 "> M C000 C000"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return info.param.name; });

// Typing past the last column runs on into the next row; Return on either row reads both.
TEST_F(MonitorTest, LineRunningOnIntoTheNextRowIsReadWhole) {
  // Two prompt cells, six characters and 32 blanks make exactly 40, so the "C000" typed next
  // starts at column 0 of the following row.
  const std::string firstRow = "M C000" + std::string(32, ' ');  // fills the prompt row
  for (const auto& returnKeys : {keysOf("\n"), std::vector<uint16_t>{kKeyUp, kKeyReturn}}) {
    ASSERT_TRUE(type("C\n"));
    ASSERT_TRUE(press(keysOf(firstRow + "C000") + returnKeys));
    EXPECT_EQ(row(0), "> M C000");
    EXPECT_EQ(row(1), "C000");
    EXPECT_EQ(row(2).substr(0, 14), "C000  A9 70 69");
    // Proves that the second row was read as the end address: "M C000" alone would list eight
    // lines, and this row would show C008.
    EXPECT_EQ(row(3), ">");
  }
}

TEST_F(MonitorTest, HomeAndClearMoveTheCursorToTheTopLeft) {
  ASSERT_TRUE(press(keysOf("XYZ") + std::vector<uint16_t>{kKeyHome}));
  EXPECT_EQ(cursorRow(), 0);
  EXPECT_EQ(cursorColumn(), 0);
  EXPECT_EQ(row(0), "TAMO EMU MONITOR");
  ASSERT_TRUE(press({kKeyClear}));
  for (int r = 0; r < kTextRows; ++r) EXPECT_EQ(row(r), "") << r;
  ASSERT_TRUE(type("M C000 C000\n"));
  // Clearing by key prints no new prompt, so the command starts at column 0 and is accepted
  // without the ">".
  EXPECT_EQ(row(0), "M C000 C000");
  EXPECT_EQ(row(1).substr(0, 14), "C000  A9 70 69");
}

TEST_F(MonitorTest, CursorDownPastTheLastRowScrolls) {
  // From the prompt row, 21 steps reach the last row and 3 more scroll three times.
  ASSERT_TRUE(press(keysOf("TOP") + std::vector<uint16_t>(kLastRow, kKeyDown)));
  EXPECT_EQ(cursorRow(), kLastRow);
  // Cursor down keeps the column: two prompt cells and the three letters of TOP.
  EXPECT_EQ(cursorColumn(), 5);
  EXPECT_EQ(row(0), "> TOP");
  for (int r = 1; r < kTextRows; ++r) EXPECT_EQ(row(r), "") << r;
}

// The reset starts BASIC again, as a fresh machine; the key itself is not typed.
TEST_F(MonitorTest, ResetKeyStartsAgainWithoutEchoingIt) {
  ASSERT_TRUE(type("M C000\n"));
  // Goes straight to the machine's key handler rather than through type(), since this key resets
  // and leaves no character to read.
  machine.keyPress(kResetKey);
  ASSERT_TRUE(runUntilWaiting());
  EXPECT_EQ(row(1), "    **** TAMO EMU BASIC V2 ****");
  EXPECT_EQ(row(5), "READY.");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(cursorRow(), 6);
  EXPECT_EQ(cursorColumn(), 0);
}

}  // namespace
}  // namespace tamo::test

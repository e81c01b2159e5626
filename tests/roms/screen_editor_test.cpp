// The built-in screen editor's colour cells and graphics codes, at BASIC's prompt of the
// designed machine, where colour RAM is plain memory at $D800 that the tests read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "booted_machine.h"

namespace tamo::test {
namespace {

constexpr int32_t kColourRam = 0xD800;
constexpr int32_t kCurrentColour = 0x0286;
constexpr uint16_t kShiftReturn = 141;
constexpr uint8_t kRed = 2;
constexpr uint8_t kGreen = 5;

// The C64's colour codes, colour 0 to 15.
const std::vector<uint16_t> kColourCodes = {144, 5,   28,  159, 156, 30,  31,  158,
                                            129, 149, 150, 151, 152, 153, 154, 155};

class ScreenEditorTest : public ::testing::Test, public BootedMachine {
 protected:
  ScreenEditorTest() : BootedMachine(BootTo::kBasic) {}
  void SetUp() override { ASSERT_TRUE(runUntilWaiting()); }
  void TearDown() override { EXPECT_EQ(machine.offTableInstructions, 0u); }

  uint8_t colour(int rowIndex, int column) const {
    return machine.mem[kColourRam + rowIndex * kTextColumns + column] & 0x0F;
  }
};

// Each colour code sets the current colour and prints nothing; the character typed after
// it takes that colour into its cell.
TEST_F(ScreenEditorTest, ColourCodesColourTheCharactersAfterThem) {
  std::vector<uint16_t> keys = {kKeyClear};
  for (uint16_t code : kColourCodes) keys = keys + std::vector<uint16_t>{code, 'A'};
  ASSERT_TRUE(press(keys));
  EXPECT_EQ(row(0), std::string(16, 'A'));
  for (int column = 0; column < 16; ++column) EXPECT_EQ(colour(0, column), column) << column;
  EXPECT_EQ(machine.mem[kCurrentColour], 15);
}

// Clearing fills every colour cell with the current colour; scrolling moves the colour
// rows with the screen rows, and the rows it opens take the current colour. A new line
// clears nothing: the rows it passes keep their colour.
TEST_F(ScreenEditorTest, ClearAndScrollKeepTheColourCellsWithTheirCharacters) {
  ASSERT_TRUE(press({kColourCodes[kRed], kKeyClear}));
  for (int32_t address = kColourRam; address < kColourRam + 0x400; ++address) {
    ASSERT_EQ(machine.mem[address] & 0x0F, kRed) << std::hex << address;
  }
  // X lands at row 3, then 24 new lines scroll the screen by 3.
  std::vector<uint16_t> keys(3, kShiftReturn);
  keys = keys + std::vector<uint16_t>{kColourCodes[kGreen], 'X'} +
         std::vector<uint16_t>(24, kShiftReturn);
  ASSERT_TRUE(press(keys));
  EXPECT_EQ(row(0), "X");
  EXPECT_EQ(colour(0, 0), kGreen);
  EXPECT_EQ(colour(0, 1), kRed);
  for (int r = 1; r < kTextRows; ++r) {
    EXPECT_EQ(colour(r, 5), r < kTextRows - 3 ? kRed : kGreen) << r;
  }
}

// Delete pulls the rest of the row left with its colours; the freed last cell takes the
// current colour.
TEST_F(ScreenEditorTest, DeleteMovesTheColoursWithTheCharacters) {
  ASSERT_TRUE(
      press({kColourCodes[kRed], kKeyClear, 'A', kColourCodes[kGreen], 'B', kKeyLeft, kKeyDelete}));
  EXPECT_EQ(row(0), "B");
  EXPECT_EQ(colour(0, 0), kGreen);
  EXPECT_EQ(colour(0, 1), kRed);
  EXPECT_EQ(colour(0, kTextColumns - 1), kGreen);
}

// Codes 96-127 and 160-255 show the C64's graphics screen codes, and a row read back
// gives the codes a C64 reads: Shift+Space (160) and Shift+A (193) among them.
TEST_F(ScreenEditorTest, ShiftedCodesShowGraphicsAndReadBackAsTheC64Does) {
  ASSERT_TRUE(press({kKeyClear}));
  ASSERT_TRUE(
      type("PRINT CHR$(96)CHR$(127)CHR$(160)CHR$(191)CHR$(192)CHR$(223)CHR$(224)CHR$(255)\n"));
  const std::vector<uint8_t> expected = {64, 95, 96, 127, 64, 95, 96, 94};  // 255: pi
  for (size_t column = 0; column < expected.size(); ++column) {
    EXPECT_EQ(screenCode(2, int(column)), expected[column]) << column;  // below two rows
  }
  ASSERT_TRUE(press({kKeyClear}));
  ASSERT_TRUE(press(keysOf("PRINT ASC(\"") + std::vector<uint16_t>{160} + keysOf("\");ASC(\"") +
                    std::vector<uint16_t>{193} + keysOf("\")\n")));
  EXPECT_EQ(screenCode(0, 11), 96);
  EXPECT_EQ(row(1), " 160  193");
}

// Reverse on (18) reverses what is printed after it until reverse off (146) or the end of
// the line; typed at the prompt, CTRL+9 reverses the typing.
TEST_F(ScreenEditorTest, ReverseLastsUntilReverseOffOrTheLineEnds) {
  ASSERT_TRUE(press({kKeyClear}));
  ASSERT_TRUE(type("?CHR$(18)\"AB\"CHR$(146)\"C\"CHR$(18)\"D\"\n"));
  const std::vector<uint8_t> printed = {0x81, 0x82, 0x03, 0x84, 0x20};
  for (size_t column = 0; column < printed.size(); ++column) {
    EXPECT_EQ(screenCode(1, int(column)), printed[column]) << column;
  }
  EXPECT_EQ(screenCode(3, 0), 0x12);  // READY. on a line of its own, not reversed
  ASSERT_TRUE(press({18, 'X'}));
  EXPECT_EQ(screenCode(4, 0), 0x98);
}

// Inside quotes a colour or cursor code typed shows as a reversed character and goes into
// the string: LIST shows it so again, and RUN prints the string in that colour.
TEST_F(ScreenEditorTest, QuotesTypeControlCodesIntoStrings) {
  constexpr uint16_t kRedCode = 28;
  ASSERT_TRUE(press({kKeyClear}));
  ASSERT_TRUE(press(keysOf("10 PRINT \"") + std::vector<uint16_t>{kRedCode, 'A', kKeyLeft} +
                    keysOf("\"\nLIST\nRUN\n")));
  const std::vector<uint8_t> listed = {0x9C, 0x01, 0xDD, 0x22};  // reversed pound, A, ], quote
  for (int typedOrListed : {0, 3}) {
    for (size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(screenCode(typedOrListed, 10 + int(i)), listed[i]) << typedOrListed << " " << i;
    }
  }
  EXPECT_EQ(row(5), "RUN");
  EXPECT_EQ(screenCode(6, 0), 0x01);
  EXPECT_EQ(colour(6, 0), kRed);
  EXPECT_EQ(row(8), "READY.");
  EXPECT_EQ(colour(8, 0), kRed);
}

// The cursor shows in the current colour, and the cell it leaves gets its colour back.
TEST_F(ScreenEditorTest, TheCursorShowsInTheCurrentColour) {
  constexpr int32_t kCursorShown = 0x00CF;
  constexpr uint8_t kLightBlue = 14;
  ASSERT_TRUE(press({kKeyClear, kColourCodes[kRed]}));
  ASSERT_EQ(machine.mem[kCursorShown], 1);
  EXPECT_EQ(colour(0, 0), kRed);
  ASSERT_TRUE(press({kKeyRight}));
  ASSERT_EQ(machine.mem[kCursorShown], 1);
  EXPECT_EQ(colour(0, 0), kLightBlue);  // as the clear left it
  EXPECT_EQ(colour(0, 1), kRed);
}

// INST on a full one-row line: the line grows by a row opened below it, into which its last
// character runs on; the rows under it move down, and on the last row the screen scrolls up
// instead.
TEST_F(ScreenEditorTest, InstOnAFullLineOpensARowBelowIt) {
  constexpr uint16_t kInsert = 148;
  for (int line : {5, kTextRows - 1}) {
    ASSERT_TRUE(press({kShiftReturn, kKeyClear}));  // out of the place INST opened first
    for (int c = 0; c < kTextColumns; ++c) machine.mem[0x0400 + line * kTextColumns + c] = 24;
    if (line < kTextRows - 1) {
      for (int c = 0; c < 4; ++c) {
        machine.mem[0x0400 + (line + 1) * kTextColumns + c] = static_cast<uint8_t>("KEEP"[c] - 64);
      }
    }
    std::vector<uint16_t> keys(static_cast<size_t>(line), kKeyDown);
    keys.push_back(kInsert);
    ASSERT_TRUE(press(keys));
    const int first = line == kTextRows - 1 ? line - 1 : line;
    std::string grown(kTextColumns, 'X');
    grown[0] = ' ';
    EXPECT_EQ(row(first), grown) << line;
    EXPECT_EQ(row(first + 1), "X") << line;
    if (line < kTextRows - 1) {
      EXPECT_EQ(row(first + 2), "KEEP");
    }
    EXPECT_EQ(cursorRow(), first);
    EXPECT_EQ(cursorColumn(), 0);
  }
}

// Scrolling takes the logical line at the top whole, as on the C64: a line typed past the
// end of row 0 goes with its second row, and the cursor's row moves up with its text.
TEST_F(ScreenEditorTest, ScrollingTakesATwoRowLineAtTheTopWhole) {
  std::vector<uint16_t> keys = {kKeyClear};
  keys = keys + std::vector<uint16_t>(45, 'A') + std::vector<uint16_t>{kShiftReturn, 'B'} +
         std::vector<uint16_t>(kTextRows - 3, kKeyDown);
  ASSERT_TRUE(press(keys));
  ASSERT_EQ(row(1), "AAAAA");
  ASSERT_EQ(cursorRow(), kTextRows - 1);
  ASSERT_TRUE(press({kKeyDown}));
  EXPECT_EQ(row(0), "B");
  EXPECT_EQ(cursorRow(), kTextRows - 2);
  EXPECT_EQ(row(kTextRows - 1), "");
}

}  // namespace
}  // namespace tamo::test

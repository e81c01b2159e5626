#include "c64/vic.h"

#include <gtest/gtest.h>

#include <array>

namespace tamo::c64 {
namespace {

// The frame holds colour numbers.
constexpr uint8_t pixel(int colour) {
  return static_cast<uint8_t>(colour);
}

class VicTest : public ::testing::Test {
 protected:
  VicTest() {
    vic.reset();
    vic.selectBank(0x03);   // bank 0
    vic.write(0x11, 0x1B);  // display on, 25 rows, YSCROLL 3
    vic.write(0x16, 0x08);  // 40 columns, XSCROLL 0
    vic.write(0x18, 0x14);  // screen $0400, characters $1000 (the ROM)
    vic.write(Vic::kBackgroundColour0, 6);
    vic.write(Vic::kBorderColour, 14);
    characterRom[1 * 8 + 0] = 0x81;  // character 1, first line: both edge pixels
    characterRom[2 * 8 + 0] = 0xE4;  // character 2: %11 10 01 00
  }

  void runToLine(int line) {
    while (vic.rasterLine() != line) vic.endLine(true);
  }
  // The display window's part of the frame row that shows raster line `line`.
  const uint8_t* pictureRow(int line) const {
    return vic.frame().row(line - Frame::kFirstLine) + Frame::kWindowX;
  }
  // Draws the first line of text row 0, with YSCROLL 3 raster line 51.
  const uint8_t* drawFirstTextLine() {
    runToLine(51);
    vic.endLine(true);
    return pictureRow(51);
  }

  InterruptLines lines;
  std::array<uint8_t, 0x10000> ram{};
  std::array<uint8_t, 0x1000> characterRom{};
  std::array<uint8_t, 0x400> colourRam{};
  Vic vic{lines, VideoMemory{ram.data(), characterRom.data(), colourRam.data()}};
};

TEST_F(VicTest, TheRasterRunsThroughThreeHundredAndTwelveLinesAFrame) {
  int lines = 1;
  while (!vic.endLine(false)) ++lines;
  EXPECT_EQ(lines, 312);
  EXPECT_EQ(vic.rasterLine(), 0);
  runToLine(300);
  EXPECT_EQ(vic.read(0x12), 300 & 0xFF);
  EXPECT_EQ(vic.read(0x11) & 0x80, 0x80);
  runToLine(5);
  EXPECT_EQ(vic.read(0x12), 5);
  EXPECT_EQ(vic.read(0x11), 0x1B);
}

TEST_F(VicTest, TheRasterInterruptFiresOnTheComparedLineUntilAcknowledged) {
  struct Case {
    uint8_t control1;  // bit 7: bit 8 of the compare
    uint8_t raster;
    int line;
  };
  for (const Case c : {Case{0x1B, 100, 100}, Case{0x9B, 44, 300}, Case{0x1B, 0, 0}}) {
    SCOPED_TRACE(c.line);
    vic.write(0x11, c.control1);
    vic.write(0x12, c.raster);
    vic.write(Vic::kInterruptEnable, Vic::kRasterInterrupt);
    runToLine(c.line == 0 ? 311 : c.line - 1);
    EXPECT_FALSE(lines.irqHeld());
    vic.endLine(true);
    EXPECT_EQ(vic.rasterLine(), c.line);
    if (c.line == 0) {  // compared in its second cycle, when the machine says
      EXPECT_FALSE(lines.irqHeld());
      vic.compareRaster();
    }
    EXPECT_TRUE(lines.irqHeld());
    EXPECT_EQ(vic.read(Vic::kInterruptFlags), 0xF1);
    vic.write(Vic::kInterruptFlags, Vic::kRasterInterrupt);
    EXPECT_FALSE(lines.irqHeld());
    EXPECT_EQ(vic.read(Vic::kInterruptFlags), 0x70);
  }
}

TEST_F(VicTest, AMaskedRasterMatchIsFlaggedButHoldsNoLineAndACompareOnTheLineFires) {
  runToLine(20);
  vic.write(0x12, 20);  // the line being drawn
  EXPECT_EQ(vic.read(Vic::kInterruptFlags), 0x71);
  EXPECT_FALSE(lines.irqHeld());
  vic.write(Vic::kInterruptEnable, 0x0F);
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_EQ(vic.read(Vic::kInterruptEnable), 0xFF);
}

TEST_F(VicTest, UnusedRegisterBitsReadAsOnesAndTheRegistersRepeat) {
  struct Case {
    uint8_t reg;
    uint8_t written;
    uint8_t read;
  };
  const Case cases[] = {
      {0x16, 0x08, 0xC8}, {0x18, 0x14, 0x15}, {0x1A, 0x00, 0xF0}, {0x20, 0x02, 0xF2},
      {0x2E, 0x0F, 0xFF}, {0x2F, 0x00, 0xFF}, {0x3F, 0x00, 0xFF}, {0x00, 0x5A, 0x5A},
      {0x1E, 0x12, 0x00}, {0x1F, 0x12, 0x00},
  };
  for (const Case& c : cases) {
    vic.write(c.reg, c.written);
    EXPECT_EQ(vic.read(c.reg), c.read) << "register " << int{c.reg};
  }
  vic.write(0x40 + 0x21, 3);  // $D061 is $D021
  EXPECT_EQ(vic.read(0x21), 0xF3);
}

TEST_F(VicTest, TheCharacterRomShowsInBanksZeroAndTwoOnly) {
  characterRom[0x123] = 0xC4;
  for (int bank = 0; bank < 4; ++bank) {
    ram[bank * 0x4000 + 0x1123] = 0x0A;
    vic.selectBank(static_cast<uint8_t>(3 - bank));
    EXPECT_EQ(vic.bankBase(), bank * 0x4000);
    EXPECT_EQ(vic.peekVideo(0x1123), bank % 2 == 0 ? 0xC4 : 0x0A) << "bank " << bank;
    EXPECT_EQ(vic.peekVideo(0x0123), 0) << "bank " << bank;
  }
}

TEST_F(VicTest, StandardTextTakesEachCellsColourFromColourRam) {
  ram[0x0400] = 1;
  ram[0x0401] = 1;
  colourRam[0] = 2;
  colourRam[1] = 7;
  const uint8_t* row = drawFirstTextLine();
  const int32_t expected[16] = {pixel(2), pixel(6), pixel(6), pixel(6), pixel(6), pixel(6),
                                pixel(6), pixel(2), pixel(7), pixel(6), pixel(6), pixel(6),
                                pixel(6), pixel(6), pixel(6), pixel(7)};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(row[x], expected[x]) << x;
}

TEST_F(VicTest, ScreenAndCharacterBaseComeFromTheMemoryPointersInTheBank) {
  vic.selectBank(0x01);   // bank 2, $8000
  vic.write(0x18, 0x26);  // screen +$0800, characters +$1800 (ROM, second half)
  ram[0x8800] = 3;
  characterRom[0x800 + 3 * 8] = 0xF0;
  colourRam[0] = 1;
  const uint8_t* row = drawFirstTextLine();
  EXPECT_EQ(row[0], pixel(1));
  EXPECT_EQ(row[3], pixel(1));
  EXPECT_EQ(row[4], pixel(6));
}

TEST_F(VicTest, ExtendedColourTextPicksTheBackgroundByTheTopBitsOfTheCode) {
  vic.write(0x11, 0x5B);
  vic.write(Vic::kBackgroundColour1, 9);
  vic.write(Vic::kBackgroundColour2, 10);
  vic.write(Vic::kBackgroundColour3, 11);
  const uint8_t codes[4] = {0x01, 0x41, 0x81, 0xC1};  // character 1 on each background
  for (int i = 0; i < 4; ++i) {
    ram[0x0400 + i] = codes[i];
    colourRam[i] = 1;
  }
  const uint8_t* row = drawFirstTextLine();
  const int backgrounds[4] = {6, 9, 10, 11};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(row[i * 8], pixel(1));
    EXPECT_EQ(row[i * 8 + 1], pixel(backgrounds[i])) << "cell " << i;
  }
}

TEST_F(VicTest, MulticolourTextDrawsPairsInCellsWithColourBitThree) {
  vic.write(0x16, 0x18);
  vic.write(Vic::kBackgroundColour1, 9);
  vic.write(Vic::kBackgroundColour2, 10);
  ram[0x0400] = 2;  // %11 10 01 00
  ram[0x0401] = 2;
  colourRam[0] = 8 + 5;  // multicolour, pen 5
  colourRam[1] = 5;      // below 8: standard pixels in colour 5
  const uint8_t* row = drawFirstTextLine();
  const int32_t multicolour[8] = {pixel(5), pixel(5), pixel(10), pixel(10),
                                  pixel(9), pixel(9), pixel(6),  pixel(6)};
  const int32_t standard[8] = {pixel(5), pixel(5), pixel(5), pixel(6),
                               pixel(6), pixel(5), pixel(6), pixel(6)};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(row[x], multicolour[x]) << x;
    EXPECT_EQ(row[8 + x], standard[x]) << x;
  }
}

TEST_F(VicTest, ScrollBlankingAndNarrowWindowsShowBackgroundOrBorder) {
  ram[0x0400] = 1;
  colourRam[0] = 2;
  vic.write(0x16, 0x0A);  // XSCROLL 2
  const uint8_t* row = drawFirstTextLine();
  EXPECT_EQ(row[0], pixel(6));
  EXPECT_EQ(row[1], pixel(6));
  EXPECT_EQ(row[2], pixel(2));
  EXPECT_EQ(row[9], pixel(2));

  vic.write(0x16, 0x00);  // 38 columns: seven pixels of border on the left, nine on the right
  vic.endLine(true);      // line 52, the second line of the row
  const uint8_t* narrow = pictureRow(52);
  EXPECT_EQ(narrow[6], pixel(14));
  EXPECT_EQ(narrow[7], pixel(6));
  EXPECT_EQ(narrow[310], pixel(6));
  EXPECT_EQ(narrow[311], pixel(14));

  vic.write(0x11, 0x0B);  // display off: border only
  vic.endLine(true);
  const uint8_t* blank = pictureRow(53);
  for (int x : {0, 100, 319}) EXPECT_EQ(blank[x], pixel(14));

  vic.write(0x11, 0x13);  // 24 rows: the first four picture lines are border
  EXPECT_EQ(vic.rasterLine(), 54);
  vic.endLine(true);
  EXPECT_EQ(pictureRow(54)[100], pixel(14));
  vic.endLine(true);
  EXPECT_EQ(pictureRow(55)[100], pixel(6));
}

TEST_F(VicTest, EachLineKeepsTheBorderColourItEndedWith) {
  runToLine(100);
  vic.write(Vic::kBorderColour, 0);
  while (!vic.endLine(true)) {
  }
  EXPECT_EQ(vic.borderColourOfLine(99), 14);
  EXPECT_EQ(vic.borderColourOfLine(100), 0);
  EXPECT_EQ(vic.borderColourOfLine(311), 0);
}

TEST_F(VicTest, ABadLineTakesFortyCyclesFromTheProcessor) {
  runToLine(0x33);  // YSCROLL 3
  EXPECT_TRUE(vic.badLine());
  EXPECT_EQ(vic.busRequestCycle(0), Vic::kBusRequestCycle);
  EXPECT_EQ(Vic::processorResumesAt(0, Vic::kBusRequestCycle, Vic::kBusRequestCycle + 3),
            Vic::kBusRequestCycle + 3 + Vic::kBadLineCycles);
  EXPECT_EQ(Vic::kBadLineCycles, 40);
  vic.endLine(true);
  EXPECT_FALSE(vic.badLine());
  runToLine(0xFB);
  EXPECT_FALSE(vic.badLine());  // past the last line that can be bad
  vic.write(0x11, 0x0B);
  runToLine(0x3B);
  EXPECT_FALSE(vic.badLine());  // display off
  EXPECT_EQ(vic.busRequestCycle(0), -1);
}

// Only line $30 looks at the display switch: switched on there the frame has its bad
// lines, whatever the switch says later; switched on after it, none until next frame.
TEST_F(VicTest, TheDisplaySwitchCountsForBadLinesInLineThirtyOnly) {
  struct Case {
    const char* name;
    uint8_t before;   // $D011 up to line $30
    int writtenAt;    // the line of a later store, -1: none
    uint8_t written;  // YSCROLL 3 in every case
    bool badInThisFrame;
    bool badInNextFrame;
  };
  const Case cases[] = {
      {"on all along", 0x1B, -1, 0x1B, true, true},
      {"off all along", 0x0B, -1, 0x0B, false, false},
      {"switched off after line $30", 0x1B, 0x31, 0x0B, true, false},
      {"switched on after line $30", 0x0B, 0x31, 0x1B, false, true},
      {"switched on in line $30", 0x0B, 0x30, 0x1B, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runToLine(0);
    vic.write(Vic::kControl1, c.before);
    if (c.writtenAt >= 0) {
      runToLine(c.writtenAt);
      vic.write(Vic::kControl1, c.written);
    }
    runToLine(0x33);
    EXPECT_EQ(vic.badLine(), c.badInThisFrame);
    runToLine(0x33 + 8 * 20);
    EXPECT_EQ(vic.badLine(), c.badInThisFrame);
    runToLine(0x33);
    EXPECT_EQ(vic.badLine(), c.badInNextFrame);
  }
}

// On a bad line starting at cycle 1000: when BA falls and where the processor, stopped at
// the end of an instruction that ran to `ranTo`, goes on.
TEST_F(VicTest, ThePhaseOfTheProcessorDecidesHowManyCyclesABadLineTakes) {
  struct Case {
    const char* name;
    int64_t badFrom;  // the cycle of the line from which the condition holds
    int busRequest;   // -1: nothing is fetched on the line
    int ranTo;
    int resumes;
  };
  const Case cases[] = {
      {"stopped at its next opcode read", 0, 11, 12, 54},
      {"its cycles to the first read stand", 0, 11, 14, 54},
      {"its cycles after the first read follow the reads", 0, 11, 17, 57},
      {"made bad in cycle 30: 21 reads", 30, 30, 31, 54},
      {"made bad in cycle 51: nothing left to read", 51, -1, 0, 0},
  };
  runToLine(0x33);
  constexpr uint64_t kLineStart = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(vic.busRequestCycle(c.badFrom), c.busRequest);
    if (c.busRequest < 0) continue;
    EXPECT_EQ(Vic::processorResumesAt(kLineStart, kLineStart + c.busRequest, kLineStart + c.ranTo),
              kLineStart + c.resumes);
  }
}

// The counter moves on in the first cycle of a line, into line 0 a cycle later; a read
// that ran into the next line sees it.
TEST_F(VicTest, TheRasterRegistersShowTheLineOfTheCycleRead) {
  struct Case {
    int line;  // the line the chip was left on
    int64_t cycleInLine;
    int shown;
  };
  const Case cases[] = {
      {100, 0, 100},  {100, 62, 100}, {100, 63, 101}, {311, 62, 311},
      {311, 63, 311}, {311, 64, 0},   {0, 0, 311},    {0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " cycle " << c.cycleInLine);
    runToLine(c.line);
    EXPECT_EQ(vic.read(Vic::kRaster, c.cycleInLine), c.shown & 0xFF);
    EXPECT_EQ(vic.read(Vic::kControl1, c.cycleInLine) & 0x80, (c.shown >> 8) << 7);
  }
}

}  // namespace
}  // namespace tamo::c64

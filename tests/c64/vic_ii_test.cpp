#include "c64/vic_ii.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace tamo::c64 {
namespace {

constexpr uint64_t kLine = VicII::kCyclesPerLine;
constexpr uint64_t kFrame = VicII::kCyclesPerFrame;

// The cycle of cycle `c` (1-63) of raster line `line` in frame `frame` from power-on.
constexpr uint64_t at(int line, int c, int frame = 0) {
  return static_cast<uint64_t>(frame) * kFrame + static_cast<uint64_t>(line) * kLine +
         static_cast<uint64_t>(c - 1);
}
// The frame column of X coordinate x.
constexpr int columnOfX(int x) {
  return x >= 496 ? x - 496 : x + 8;
}

class VicIITest : public ::testing::Test {
 protected:
  VicIITest() {
    vic.reset();
    vic.setFrame(VicFrame{pixels.data(), rowChanged.data()});
    vic.selectBank(0x03, 0);  // bank 0
    poke(0x11, 0x1B);         // display on, 25 rows, YSCROLL 3
    poke(0x16, 0x08);         // 40 columns
    poke(0x18, 0x14);         // screen $0400, characters $1000 (the ROM)
    poke(0x20, 14);
    poke(0x21, 6);
    characterRom[1 * 8 + 0] = 0x81;  // character 1, first line: both edge pixels
  }
  // A register write at the chip's clock, before anything ran.
  void poke(uint16_t reg, uint8_t value) { vic.write(reg, value, vic.clock()); }
  void write(uint16_t reg, uint8_t value, uint64_t cycle) { vic.write(reg, value, cycle); }
  uint8_t read(uint16_t reg, uint64_t cycle) { return vic.read(reg, cycle); }
  uint8_t pixel(int column, int rasterLine) const {
    return pixels[(rasterLine - VicFrame::kFirstLine) * VicFrame::kWidth + column];
  }
  // A sprite of solid lines, its data at `block` * 64.
  void sprite(int n, int x, int y, int colour, uint8_t block = 0x80) {
    ram[0x07F8 + n] = block;
    std::memset(&ram[block * 64], 0xFF, 63);
    write(static_cast<uint16_t>(2 * n), static_cast<uint8_t>(x), vic.clock());
    write(static_cast<uint16_t>(2 * n + 1), static_cast<uint8_t>(y), vic.clock());
    const uint8_t msb = vic.peekRegister(0x10);
    poke(0x10, static_cast<uint8_t>(x > 255 ? msb | 1 << n : msb & ~(1 << n)));
    poke(static_cast<uint16_t>(0x27 + n), static_cast<uint8_t>(colour));
    poke(0x15, vic.peekRegister(0x15) | static_cast<uint8_t>(1 << n));
  }

  InterruptLines lines;
  std::array<uint8_t, 0x10000> ram{};
  std::array<uint8_t, 0x1000> characterRom{};
  std::array<uint8_t, 0x400> colourRam{};
  std::array<uint8_t, VicFrame::kWidth * VicFrame::kHeight> pixels{};
  std::array<uint8_t, VicFrame::kHeight> rowChanged{};
  VicII vic{lines, VideoMemory{ram.data(), characterRom.data(), colourRam.data()}};
};

TEST_F(VicIITest, TheRasterShowsEachLineFromItsFirstCycleAndLineZeroFromItsSecond) {
  struct Case {
    uint64_t cycle;
    int raster;
  };
  for (const Case c : {Case{at(0, 1, 1), 311}, Case{at(0, 2, 1), 0}, Case{at(1, 1, 1), 1},
                       Case{at(100, 63, 1), 100}, Case{at(300, 5, 1), 300},
                       Case{at(311, 63, 1), 311}, Case{at(0, 1, 2), 311}, Case{at(0, 2, 2), 0}}) {
    SCOPED_TRACE(c.cycle);
    EXPECT_EQ(read(0x12, c.cycle), c.raster & 0xFF);
    EXPECT_EQ(read(0x11, c.cycle) & 0x80, (c.raster >> 1) & 0x80);
  }
  vic.catchUp(at(0, 3, 2));
  EXPECT_EQ(vic.framesEnded(), 2u);  // a reset starts a frame without ending one
}

TEST_F(VicIITest, TheRasterInterruptComesInTheComparedLinesFirstCycleUntilAcknowledged) {
  struct Case {
    int line;
    int firstCycle;  // of the line, when the flag is up
  };
  int frame = 0;
  for (const Case c : {Case{100, 1}, Case{300, 1}, Case{0, 2}}) {
    SCOPED_TRACE(c.line);
    ++frame;
    write(0x11, static_cast<uint8_t>(0x1B | (c.line & 0x100) >> 1), at(0, 10, frame));
    write(0x12, static_cast<uint8_t>(c.line), at(0, 11, frame));
    write(0x1A, 0x01, at(0, 12, frame));
    write(0x19, 0x0F, at(0, 13, frame));
    const int lineBefore = c.line == 0 ? 311 : c.line - 1;
    const int frameBefore = c.line == 0 ? frame : frame;
    EXPECT_EQ(read(0x19, at(lineBefore, 63, frameBefore)) & 0x81, 0);
    EXPECT_FALSE(lines.irqHeld());
    const int frameOf = c.line == 0 ? frame + 1 : frame;
    if (c.firstCycle == 2) {
      EXPECT_EQ(read(0x19, at(c.line, 1, frameOf)) & 0x81, 0);
    }
    EXPECT_EQ(read(0x19, at(c.line, c.firstCycle, frameOf)) & 0x81, 0x81);
    EXPECT_TRUE(lines.irqHeld());
    write(0x19, 0x01, at(c.line, 20, frameOf));  // a 1 acknowledges
    EXPECT_FALSE(lines.irqHeld());
    EXPECT_EQ(read(0x19, at(c.line, 21, frameOf)), 0x70);
    frame = frameOf;
  }
}

TEST_F(VicIITest, ACompareWrittenForTheCurrentLineRaisesTheInterruptAtOnce) {
  write(0x1A, 0x01, at(50, 1));
  write(0x12, 120, at(120, 30));
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_EQ(read(0x19, at(120, 31)) & 0x01, 1);
}

TEST_F(VicIITest, UnusedRegistersAndBitsReadAsOnes) {
  poke(0x16, 0x00);
  poke(0x18, 0x00);
  poke(0x1A, 0x00);
  poke(0x20, 0x00);
  poke(0x19, 0x0F);  // the compare matched line 0
  EXPECT_EQ(read(0x16, 10), 0xC0);
  EXPECT_EQ(read(0x18, 11), 0x01);
  EXPECT_EQ(read(0x1A, 12), 0xF0);
  EXPECT_EQ(read(0x19, 13), 0x70);
  EXPECT_EQ(read(0x20, 14), 0xF0);
  EXPECT_EQ(read(0x2E, 15), 0xF0);
  for (uint16_t reg = 0x2F; reg <= 0x3F; ++reg) EXPECT_EQ(read(reg, 16), 0xFF) << reg;
  // The 64 registers repeat through $D3FF.
  poke(0x21, 0x05);
  EXPECT_EQ(read(0x3C0 + 0x21, 17), 0xF5);
}

// BA as a processor reading in every cycle meets it: the cycles of a line it cannot read in.
int cyclesLostInLine(VicII& vic, uint64_t lineStart) {
  int lost = 0;
  for (uint64_t cycle = lineStart; cycle < lineStart + kLine; ++cycle) {
    if (vic.busAvailableFrom(cycle) != cycle) ++lost;
  }
  return lost;
}

TEST_F(VicIITest, ABadLineHoldsTheBusFromCycle12To54) {
  // Line $33 is bad (YSCROLL 3): BA low in cycles 12-54, the first c-access in 15.
  EXPECT_EQ(vic.busAvailableFrom(at(0x33, 11)), at(0x33, 11));
  EXPECT_EQ(vic.busAvailableFrom(at(0x33, 12)), at(0x33, 55));
  EXPECT_EQ(vic.busAvailableFrom(at(0x33, 40)), at(0x33, 55));
  EXPECT_EQ(vic.busAvailableFrom(at(0x34, 12)), at(0x34, 12));  // not bad
  EXPECT_EQ(cyclesLostInLine(vic, at(0x3B, 1)), 43);
  EXPECT_EQ(vic.videoCounterBase(), 40);
}

TEST_F(VicIITest, ABadLineMadeInsideTheLineTakesTheBusFromTheNextCycle) {
  struct Case {
    int writeCycle;
    int resume;  // cycle the processor goes on, 0: not stalled
  };
  int line = 0x40;
  for (const Case c : {Case{5, 55}, Case{20, 55}, Case{53, 55}, Case{54, 0}}) {
    SCOPED_TRACE(c.writeCycle);
    line += 8;
    // YSCROLL 0 makes lines $x8 and $x0 bad; the write lands in the line.
    write(0x11, 0x1B, at(line - 1, 60));
    write(0x11, static_cast<uint8_t>(0x18 | (line & 7)), at(line, c.writeCycle));
    const uint64_t from = at(line, std::max(c.writeCycle + 1, 12));
    const uint64_t expected = c.resume == 0 ? from : at(line, c.resume);
    EXPECT_EQ(vic.busAvailableFrom(from), expected);
  }
}

TEST_F(VicIITest, SpriteDmaTakesTwoCyclesAndTheLeadOfThreeSharedByNeighbours) {
  struct Case {
    uint8_t mask;
    int lost;  // by a processor reading in every cycle of a line with no bad line
  };
  const Case cases[] = {{0x00, 0},  {0x01, 5},  {0x02, 5},  {0x03, 7},  {0x05, 9},
                        {0x07, 9},  {0x09, 10}, {0x18, 7},  {0x80, 5},  {0xC0, 7},
                        {0x81, 10}, {0xFF, 19}, {0x55, 17}, {0xAA, 17}, {0x0F, 11}};
  constexpr int kLine = 0x64;  // not bad with YSCROLL 3
  int frame = 0;
  for (const Case c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mask));
    ++frame;
    for (int n = 0; n < 8; ++n) {
      write(static_cast<uint16_t>(2 * n + 1), kLine - 2, at(kLine - 3, 30, frame));
    }
    write(0x15, c.mask, at(kLine - 3, 31, frame));
    // DMA from line - 2 on: line - 1 and line each hold both halves of every sprite's slots.
    EXPECT_EQ(cyclesLostInLine(vic, at(kLine, 1, frame)), c.lost);
    write(0x15, 0, at(kLine, 63, frame));
  }
}

TEST_F(VicIITest, TheCountersRunAsTheChipKeepsThem) {
  // After the first bad line VC counts up 40 per row; RC runs 0-7 in the display state.
  struct Case {
    int line;
    int cycle;
    uint16_t vc, vcBase;
    uint8_t rc;
    bool display;
  };
  const Case cases[] = {
      {0x33, 14, 0, 0, 0, true},         // before cycle 14 of the first bad line
      {0x33, 56, 40, 0, 0, true},        // 40 g-accesses done
      {0x34, 15, 0, 0, 1, true},         // VC back to VCBASE in cycle 14
      {0x3A, 59, 40, 40, 7, false},      // RC 7 in cycle 58: VCBASE takes VC, idle till the next
      {0x3B, 15, 40, 40, 0, true},       // bad line
      {0xFB, 59, 1000, 1000, 7, false},  // after the last row the chip idles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    vic.catchUp(at(c.line, c.cycle));
    EXPECT_EQ(vic.videoCounter(), c.vc);
    EXPECT_EQ(vic.videoCounterBase(), c.vcBase);
    EXPECT_EQ(vic.rowCounter(), c.rc);
    EXPECT_EQ(vic.displayState(), c.display);
  }
}

TEST_F(VicIITest, TextShowsInTheDisplayWindowAndTheBorderAroundIt) {
  ram[0x0400] = 1;  // character 1 in row 0, column 0
  colourRam[0] = 2;
  vic.catchUp(at(0, 1, 1));
  EXPECT_EQ(pixel(32, 51), 2);   // its left edge pixel at (32, 35)
  EXPECT_EQ(pixel(33, 51), 6);   // background
  EXPECT_EQ(pixel(39, 51), 2);   // right edge
  EXPECT_EQ(pixel(31, 51), 14);  // border
  EXPECT_EQ(pixel(32, 50), 14);
  EXPECT_EQ(pixel(351, 250), 6);
  EXPECT_EQ(pixel(352, 250), 14);
  EXPECT_EQ(pixel(200, 251), 14);
  EXPECT_EQ(rowChanged[35], 1);
}

TEST_F(VicIITest, ARegisterWrittenInsideALineTakesEffectInTheMiddleOfItsCycle) {
  // A background write in cycle 30 shows from X 24 + 8 * 14 + 4 (cycle 30's second half).
  write(0x21, 2, at(100, 30));
  vic.catchUp(at(0, 1, 1));
  const int split = columnOfX(404 + 8 * 29 + 4 - 504);
  EXPECT_EQ(pixel(split - 1, 100), 6);
  EXPECT_EQ(pixel(split, 100), 2);
  EXPECT_EQ(pixel(split, 99), 6);
  EXPECT_EQ(pixel(40, 101), 2);
}

TEST_F(VicIITest, XScrollMovesTheGraphicsRight) {
  ram[0x0400] = 1;
  colourRam[0] = 2;
  write(0x16, 0x0B, at(40, 1));  // XSCROLL 3
  vic.catchUp(at(0, 1, 1));
  EXPECT_EQ(pixel(32, 51), 6);
  EXPECT_EQ(pixel(35, 51), 2);
  EXPECT_EQ(pixel(42, 51), 2);
}

// The eight modes: one cell with graphics byte %11100100, screen code $5A, colour 13 (bit 3
// set), backgrounds 6, 1, 2, 3. Expected: the eight pixels of the cell.
TEST_F(VicIITest, EachModeColoursTheCellAsTheChipDoes) {
  struct Case {
    uint8_t control1, control2;
    std::array<uint8_t, 8> cell;
  };
  const Case cases[] = {
      {0x1B, 0x08, {13, 13, 13, 6, 6, 13, 6, 6}},  // standard text
      {0x1B, 0x18, {5, 5, 2, 2, 1, 1, 6, 6}},      // multicolour text, colour 13 & 7
      {0x3B, 0x08, {5, 5, 5, 10, 10, 5, 10, 10}},  // hires bitmap: $5A
      {0x3B, 0x18, {13, 13, 10, 10, 5, 5, 6, 6}},  // multicolour bitmap
      {0x5B, 0x08, {13, 13, 13, 1, 1, 13, 1, 1}},  // extended colour: code $5A -> background 1
      {0x5B, 0x18, {0, 0, 0, 0, 0, 0, 0, 0}},      // invalid modes are black
      {0x7B, 0x08, {0, 0, 0, 0, 0, 0, 0, 0}},     {0x7B, 0x18, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  ram[0x0400] = 0x5A;
  colourRam[0] = 13;
  characterRom[0x5A * 8] = 0xE4;  // text modes, character $5A
  characterRom[0x1A * 8] = 0xE4;  // extended colour shows character $1A
  ram[0x0000] = 0xE4;             // bitmap at $0000: cell 0, line 0
  for (int i = 1; i < 4; ++i) poke(static_cast<uint16_t>(0x21 + i), static_cast<uint8_t>(i));
  int frame = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.control1) << 8 | c.control2);
    ++frame;
    write(0x11, c.control1, at(10, 1, frame));
    write(0x16, c.control2, at(10, 2, frame));
    vic.catchUp(at(0, 1, frame + 1));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(pixel(32 + k, 51), c.cell[k]) << k;
  }
}

TEST_F(VicIITest, TheIdleStateShowsTheByteAt3FFF) {
  // FLD: a YSCROLL kept away from the lines' low bits makes no bad line; the chip idles.
  ram[0x3FFF] = 0xF0;
  ram[0x39FF] = 0x0F;
  write(0x11, 0x1F, at(0x2F, 10));  // YSCROLL 7: the first bad line would be $37
  for (int line = 0x31; line < 0x60; ++line) {
    // Each line moves the condition past the next; extended colour from line $40 on.
    const int extended = line >= 0x40 ? 0x40 : 0;
    write(0x11, static_cast<uint8_t>(0x18 | extended | ((line + 2) & 7)), at(line, 20));
  }
  vic.catchUp(at(0, 1, 1));
  EXPECT_EQ(pixel(32, 0x38), 0);  // the idle byte's set pixels in black
  EXPECT_EQ(pixel(36, 0x38), 6);
  EXPECT_EQ(pixel(32, 0x42), 6);  // $39FF with ECM
  EXPECT_EQ(pixel(36, 0x42), 0);
  EXPECT_EQ(vic.videoCounterBase(), 1000 - 40 * 6);  // six rows fewer were shown
}

TEST_F(VicIITest, SpritesShowAtTheirXAndYUnderTheBorder) {
  struct Case {
    int x;
    int firstColumn;  // frame column of its first pixel
    bool inBorder;
    bool lastInBorder;
  };
  for (const Case c :
       {Case{24, 32, false, false}, Case{0, 8, true, true}, Case{343, 351, false, true},
        Case{344, 352, true, true}, Case{500, 4, true, true}}) {
    SCOPED_TRACE(c.x);
    vic.reset();
    vic.setFrame(VicFrame{pixels.data(), rowChanged.data()});
    poke(0x11, 0x1B);
    poke(0x16, 0x08);
    poke(0x18, 0x14);
    poke(0x20, 14);
    poke(0x21, 6);
    pixels.fill(0xEE);
    const uint64_t start = vic.clock();
    sprite(0, c.x, 100, 7);
    vic.catchUp(start + 2 * kFrame);
    const int shown = c.inBorder ? 14 : 7;
    EXPECT_EQ(pixel(c.firstColumn, 101), shown);
    EXPECT_EQ(pixel((c.firstColumn + 23) % 384, 121), c.lastInBorder ? 14 : 7);
    EXPECT_EQ(pixel(c.firstColumn, 100), c.inBorder ? 14 : 6);
    EXPECT_EQ(pixel(c.firstColumn, 122), c.inBorder ? 14 : 6);
    if (c.x == 343) {
      EXPECT_EQ(pixel(c.firstColumn + 1, 101), 14);
    }
  }
}

TEST_F(VicIITest, ExpandedSpritesAreTwiceAsWideAndTall) {
  sprite(1, 100, 60, 3);
  poke(0x1D, 0x02);
  poke(0x17, 0x02);
  vic.catchUp(at(0, 1, 2));
  const int first = columnOfX(100);
  EXPECT_EQ(pixel(first, 61), 3);
  EXPECT_EQ(pixel(first + 47, 61), 3);
  EXPECT_EQ(pixel(first + 48, 61), 6);
  EXPECT_EQ(pixel(first, 61 + 41), 3);
  EXPECT_EQ(pixel(first, 61 + 42), 6);
}

TEST_F(VicIITest, MulticolourSpritesShowPairsOfPixels) {
  sprite(2, 100, 60, 3);
  std::memset(&ram[0x80 * 64], 0x1B, 63);  // %00 01 10 11
  poke(0x1C, 0x04);
  poke(0x25, 9);
  poke(0x26, 10);
  vic.catchUp(at(0, 1, 2));
  const int first = columnOfX(100);
  const std::array<uint8_t, 8> expected = {6, 6, 9, 9, 3, 3, 10, 10};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(pixel(first + k, 70), expected[k]) << k;
}

TEST_F(VicIITest, PrioritiesAndCollisions) {
  // Text foreground at row 5's first cell line, sprites 0 and 1 overlapping on it.
  for (int column = 0; column < 40; ++column) ram[0x0400 + 5 * 40 + column] = 1;
  for (int i = 0; i < 40; ++i) colourRam[5 * 40 + i] = 2;
  const int line = 51 + 5 * 8;  // the cell line with edge pixels
  sprite(0, 24, line - 1, 7);
  sprite(1, 24 + 4, line - 1, 8);
  poke(0x1B, 0x01);  // sprite 0 behind the foreground
  vic.catchUp(at(0, 1, 2));
  EXPECT_EQ(pixel(32, line), 2);       // foreground over sprite 0, though sprite 1 is there too
  EXPECT_EQ(pixel(33, line), 7);       // sprite 0 over the background
  EXPECT_EQ(pixel(36, line), 7);       // sprite 0 over sprite 1
  EXPECT_EQ(pixel(32 + 26, line), 8);  // sprite 1 alone
  EXPECT_EQ(read(0x1E, at(0, 2, 2)), 0x03);
  EXPECT_EQ(read(0x1F, at(0, 3, 2)), 0x03);
  EXPECT_EQ(read(0x1E, at(0, 4, 2)), 0x00);  // cleared on read
  EXPECT_EQ(read(0x19, at(0, 5, 2)) & 0x06, 0x06);
}

TEST_F(VicIITest, TheInvalidModesStillCollide) {
  // Extended colour with multicolour text: black, character 1's pixels still foreground.
  for (int column = 0; column < 40; ++column) ram[0x0400 + column] = 1;
  write(0x11, 0x5B, at(10, 1));
  write(0x16, 0x18, at(10, 2));
  sprite(0, 24, 50, 7);
  vic.catchUp(at(0, 1, 2));
  EXPECT_EQ(pixel(56, 51), 0);
  EXPECT_EQ(pixel(60, 51), 0);
  EXPECT_EQ(pixel(33, 51), 7);  // the sprite in front
  EXPECT_NE(read(0x1F, at(0, 2, 2)) & 0x01, 0);
}

TEST_F(VicIITest, OpeningTheBordersShowsSpritesInThem) {
  sprite(0, 100, 252, 7);  // below the display window
  sprite(1, 350, 100, 8);  // in the right border
  for (int frame = 0; frame < 2; ++frame) {
    for (int line = 90; line < 130; ++line) {
      write(0x16, 0x00, at(line, 56, frame));  // 38 columns in cycle 56: X 344 passes
      write(0x16, 0x08, at(line, 60, frame));
    }
    // 24 rows between lines 247 and 251: the bottom compare never matches.
    write(0x11, 0x13, at(249, 10, frame));
    write(0x11, 0x1B, at(20, 10, frame + 1));
  }
  vic.catchUp(at(0, 1, 2));
  EXPECT_EQ(pixel(columnOfX(100), 260), 7);
  EXPECT_EQ(pixel(columnOfX(100) + 30, 260), 6);  // background, not border
  EXPECT_EQ(pixel(columnOfX(350), 105), 8);
  EXPECT_EQ(pixel(columnOfX(375), 105), 6);
  EXPECT_EQ(pixel(columnOfX(350), 140), 14);  // closed again below
  // The main flip-flop stays reset into the next line's left border too.
  EXPECT_EQ(pixel(20, 105), 6);
  EXPECT_EQ(pixel(20, 130), 6);
  EXPECT_EQ(pixel(20, 131), 14);
}

TEST_F(VicIITest, TheSideBorderStaysClosedWhenColumnsChangeTooLate) {
  write(0x16, 0x00, at(100, 57));
  write(0x16, 0x08, at(100, 60));
  vic.catchUp(at(0, 1, 1));
  EXPECT_EQ(pixel(columnOfX(350), 100), 14);
}

TEST_F(VicIITest, TheLightPenLatchesOnceAFrame) {
  vic.triggerLightPen(at(100, 30));
  vic.triggerLightPen(at(120, 30));
  EXPECT_EQ(read(0x14, at(130, 1)), 100);
  EXPECT_EQ(read(0x13, at(130, 2)), ((404 + 8 * 29 + 4) % 504) / 2);
  EXPECT_EQ(read(0x19, at(130, 3)) & 0x08, 0x08);
  vic.triggerLightPen(at(50, 30, 1));
  EXPECT_EQ(read(0x14, at(60, 1, 1)), 50);
}

TEST_F(VicIITest, SpriteCrunchLeavesMcBaseOffItsStepsOfThree) {
  sprite(0, 100, 60, 7);
  poke(0x17, 0x01);
  // Line 61: the DMA check in line 60 reset the flip-flop; clearing the bit in cycle 15.
  vic.catchUp(at(61, 15));
  const uint8_t before = vic.spriteMcBase(0);
  write(0x17, 0x00, at(61, 15));
  vic.catchUp(at(61, 17));
  EXPECT_NE(vic.spriteMcBase(0) % 3, before % 3);
}

// Runs the same frames, with the same stores at random cycles, cycle by cycle and in spans:
// the pictures, counters and registers must agree.
TEST_F(VicIITest, TheBulkPathEqualsTheCyclePath) {
  std::mt19937 random(24);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    for (auto& byte : ram) byte = static_cast<uint8_t>(random());
    for (auto& byte : colourRam) byte = static_cast<uint8_t>(random());
    std::array<uint8_t, 0x2F> registers{};
    for (auto& byte : registers) byte = static_cast<uint8_t>(random());
    registers[0x11] = static_cast<uint8_t>((registers[0x11] & 0x7F) | 0x10);
    registers[0x19] = registers[0x1A] = 0;
    struct Store {
      uint64_t at;
      uint8_t reg, value;
    };
    std::vector<Store> stores;
    for (uint64_t at = 100; at < 2 * kFrame; at += 500 + random() % 1500) {
      const auto reg = static_cast<uint8_t>(random() % 0x2F);
      if (reg == 0x19 || reg == 0x1A) continue;
      auto value = static_cast<uint8_t>(random());
      if (reg == 0x11) value = static_cast<uint8_t>((value & 0x7F) | 0x10);
      stores.push_back({at, reg, value});
    }
    std::vector<uint8_t> picture[2];
    uint16_t counters[2][4];
    for (int pass = 0; pass < 2; ++pass) {
      vic.reset();
      vic.setBulkPath(pass == 0);
      pixels.fill(0);
      vic.setFrame(VicFrame{pixels.data(), rowChanged.data()});
      for (uint16_t reg = 0; reg < registers.size(); ++reg) poke(reg, registers[reg]);
      const uint64_t start = vic.clock();
      size_t next = 0;
      for (uint64_t cycle = start; cycle < start + 2 * kFrame + 5000; ++cycle) {
        if (pass == 1) vic.catchUp(cycle);
        if (next < stores.size() && start + stores[next].at == cycle) {
          vic.write(stores[next].reg, stores[next].value, cycle);
          ++next;
        }
      }
      vic.catchUp(start + 2 * kFrame + 5000);
      picture[pass].assign(pixels.begin(), pixels.end());
      counters[pass][0] = vic.videoCounter();
      counters[pass][1] =
          static_cast<uint16_t>(vic.peekRegister(0x1E) << 8 | vic.peekRegister(0x1F));
      counters[pass][2] = vic.spriteDma();
      counters[pass][3] = vic.peekRegister(0x19);
    }
    EXPECT_EQ(picture[0], picture[1]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(counters[0][k], counters[1][k]) << k;
  }
  vic.setBulkPath(true);
}

TEST_F(VicIITest, AnUnchangedLineIsNotDrawnAgainAndAWriteInsideALineChangesNothingElse) {
  sprite(3, 60, 80, 5);
  vic.catchUp(at(0, 1, 2));
  const std::vector<uint8_t> before(pixels.begin(), pixels.end());
  rowChanged.fill(0);
  // Stores of unchanged values inside lines cut them into pieces drawn one by one.
  for (int line = 70; line < 110; ++line) write(0x20, 14, at(line, 20 + line % 40, 2));
  vic.catchUp(at(0, 1, 3));
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()), before);
  EXPECT_EQ(rowChanged[150 - VicFrame::kFirstLine], 0);  // not drawn again
  EXPECT_EQ(rowChanged[80 - VicFrame::kFirstLine], 1);   // drawn in pieces
}

// Lines without sprites, their glyphs from the ROM or in the idle state, are known by the
// c-data, the idle byte and the registers: a row is drawn again only when one changed.
TEST_F(VicIITest, ALineWithoutSpritesIsDrawnAgainOnlyWhenWhatItShowsChanged) {
  struct Case {
    const char* what;
    uint8_t control1;
    void (*change)(std::array<uint8_t, 0x10000>& ram, std::array<uint8_t, 0x400>& colours,
                   VicII& vic);
    int line, column;
    bool redrawn;
    uint8_t colour;
    bool everyRow = false;  // a register all rows show
  };
  const Case cases[] = {
      {"nothing", 0x1B, [](auto&, auto&, VicII&) {}, 0x33, 32, false, 5},
      {"a screen code", 0x1B, [](auto& ram, auto&, VicII&) { ram[0x0401] = 1; }, 0x33, 40, true, 5},
      {"a colour", 0x1B, [](auto&, auto& colours, VicII&) { colours[0] = 0xF7; }, 0x33, 32, true,
       7},
      {"the idle byte", 0x1F, [](auto& ram, auto&, VicII&) { ram[0x3FFF] = 0x80; }, 0x34, 32, true,
       0},
      {"the background", 0x1B, [](auto&, auto&, VicII& vic) { vic.write(0x21, 2, vic.clock()); },
       0x33, 33, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vic.reset();
    vic.setFrame(VicFrame{pixels.data(), rowChanged.data()});
    const uint64_t base = vic.clock();
    vic.selectBank(0x03, base);
    for (const auto& [reg, value] : {std::pair<uint8_t, uint8_t>{0x11, c.control1},
                                     {0x16, 0x08},
                                     {0x18, 0x14},
                                     {0x20, 14},
                                     {0x21, 6}}) {
      poke(reg, value);
    }
    ram.fill(0);
    colourRam.fill(0);
    ram[0x0400] = 1;
    colourRam[0] = colourRam[1] = 5;
    vic.catchUp(base + at(0, 1, 1));  // frame 0 drawn
    rowChanged.fill(0);
    c.change(ram, colourRam, vic);
    vic.catchUp(base + at(0, 1, 2));
    EXPECT_EQ(rowChanged[c.line - VicFrame::kFirstLine], c.redrawn ? 1 : 0);
    EXPECT_EQ(pixel(c.column, c.line), c.colour);
    EXPECT_EQ(rowChanged[0x90 - VicFrame::kFirstLine], c.everyRow ? 1 : 0);  // another row
  }
}

TEST_F(VicIITest, OpenIoReadsTheLastByteTheChipFetchedInPhi1) {
  ram[0x3FFF] = 0x5C;  // idle fetches in the border lines
  EXPECT_EQ(vic.lastPhi1Byte(at(5, 30)), 0x5C);
  ram[0x3F00 | 0xFF] = 0x77;  // the first refresh of line 0 reads $3FFF too
  ram[0x07F8] = 0x21;         // sprite 0's pointer, read in cycle 58
  EXPECT_EQ(vic.lastPhi1Byte(at(5, 58)), 0x21);
}

}  // namespace
}  // namespace tamo::c64

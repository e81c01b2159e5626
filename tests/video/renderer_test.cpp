/*
 * Checks how `updatevic` turns screen codes and glyph bits into pixels, one row per call. The
 * tests poke screen memory, glyphs or counters, draw one line or a frame, then read back pixels
 * and state. The line argument picks the pixel row written, while `yposs` picks the text row and
 * `datlin` the glyph row, so a test can set them independently. Drawing a line moves these
 * counters on, which makes the order of calls matter. One test runs processor code on a fully
 * loaded machine instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "tests/support/machine_fixture.h"
#include "video_fixture.h"

namespace tamo::test {
namespace {

// Pixels are 0xRRGGBB, the reverse byte order of the toolkit's colours: this pen appears there as
// 0xEF3300.
constexpr int32_t kPen = 0x0033EF;         // light blue, the fixed text colour
constexpr int32_t kBackground = 0x0000AF;  // blue
constexpr uint8_t kSolid = 0xFF;

// The eight pixels of a cell as text: 'P' for pen, 'B' for background, '?' otherwise.
std::string cellPixels(const VideoMachine& video, int32_t line, int32_t textColumn) {
  std::string cell;
  for (int32_t k = 0; k < 8; ++k) {
    // A text column is eight pixels wide, so column 3 covers pixels 24 to 31.
    const int32_t pixel = video.pixel(line, textColumn * 8 + k);
    cell += pixel == kPen ? 'P' : pixel == kBackground ? 'B' : '?';
  }
  return cell;
}

// Bit 7 is the leftmost pixel: 0x5A is 01011010, which reads "BPBPPBPB". The cell to the left must
// stay background, so no bits spill over, and `bitpat` must end at 0.
TEST(Renderer, BitmapRowGivesPenForSetBitsLeftmostFirst) {
  struct Case {
    uint8_t row;
    const char* pixels;
  };
  for (const Case& c : {Case{0x81, "PBBBBBBP"}, Case{0x00, "BBBBBBBB"}, Case{0xFF, "PPPPPPPP"},
                        Case{0x80, "PBBBBBBB"}, Case{0x01, "BBBBBBBP"}, Case{0x5A, "BPBPPBPB"}}) {
    // The braces widen the byte to an int, so that a failure prints a number and not a character.
    SCOPED_TRACE(int{c.row});
    VideoMachine video;
    video.setGlyph(1, {c.row, 0, 0, 0, 0, 0, 0, 0});
    video.m().mem[kDefaultScreen + 3] = 1;
    video.m().mem[0xD800 + 3] = 2;  // colour memory is not read: text stays light blue
    video.m().updatevic(1);
    EXPECT_EQ(cellPixels(video, 1, 3), c.pixels);
    EXPECT_EQ(cellPixels(video, 1, 2), "BBBBBBBB");
    EXPECT_EQ(video.m().pencol, kPen);
    EXPECT_EQ(video.m().bitpat, 0);
  }
}

// The address is page * 256 + yposs * 40 + column, wrapped at 64 KB. Page 0xFF with row 24 and
// column 39 gives 65280 + 960 + 39 = 66279, less 65536 is 0x02E7. The last two cases share one
// text row that crosses the end of memory between columns 15 and 16.
TEST(Renderer, ScreenCodeIsReadFromPageTimes256PlusRowAndColumnKeptTo16Bits) {
  struct Case {
    uint8_t page;
    int16_t yposs;
    int32_t textColumn;
    int32_t address;
  };
  for (const Case& c :
       {Case{0x04, 2, 2, 0x0452}, Case{0x80, 0, 0, 0x8000}, Case{0xC0, 10, 5, 0xC000 + 405},
        Case{0xFF, 24, 39, 0x02E7}, Case{0xFF, 6, 0, 0xFFF0}, Case{0xFF, 6, 16, 0x0000}}) {
    SCOPED_TRACE(c.address);
    VideoMachine video;
    video.setGlyph(1, {kSolid, kSolid, kSolid, kSolid, kSolid, kSolid, kSolid, kSolid});
    video.m().mem[cell::kScreenPage] = c.page;
    video.m().mem[c.address] = 1;
    video.m().yposs = c.yposs;
    video.m().updatevic(100);
    // Checking the whole row also catches a code that is read from the right address but drawn in
    // the wrong column, or drawn twice.
    for (int32_t column = 0; column < 40; ++column) {
      EXPECT_EQ(cellPixels(video, 100, column), column == c.textColumn ? "PPPPPPPP" : "BBBBBBBB")
          << "text column " << column;
    }
  }
}

TEST(Renderer, GlyphRowComesFromTheCharacterImageAtDatlin) {
  VideoMachine video;
  video.setGlyph(0x41, {0, 0, 0, 0, 0, 0x81, 0, 0});
  video.m().mem[kDefaultScreen] = 0x41;
  video.m().datlin = 5;
  video.m().updatevic(6);
  EXPECT_EQ(cellPixels(video, 6, 0), "PBBBBBBP");
}

// The copy at $0800 is memory the program owns (BASIC keeps its program there): the
// processor's stores land in it, but the glyphs stay those of the loaded image.
TEST(Renderer, StoresIntoTheCharacterCopyLeaveTheGlyphs) {
  // Declared before the machine, so it is destroyed after it.
  RecordingToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);
  Machine& m = *machine;
  RomImages roms = blankRoms();
  roms.chargen[0 * 8] = kSolid;        // glyph 0, row 0: $0800
  roms.chargen[1 * 8] = kSolid;        // glyph 1, row 0: $0808
  roms.chargen[255 * 8 + 7] = kSolid;  // glyph 255, row 7: $0FFF
  m.load(roms);
  m.start();
  m.setSkipLevel(0);
  // Masks maskable interrupts, which could otherwise take the processor away from the placed code.
  m.Iflag = 1;
  placeCode(m, kCodeAt,
            {0xA9, 0x00,          // LDA #$00
             0x8D, 0x00, 0x08,    // STA $0800
             0x8D, 0x08, 0x08,    // STA $0808
             0x8D, 0xFF, 0x0F,    // STA $0FFF
             0x4C, 0x0B, 0xC0});  // JMP $C00B
  m.PC = kCodeAt;
  m.mem[cell::kScreenPage] = kDefaultScreenPage;
  m.mem[kDefaultScreen] = 0;
  m.mem[kDefaultScreen + 1] = 1;
  m.mem[kDefaultScreen + 2] = 255;

  m.runFrames(2);

  // Checked first, because intact glyphs would prove nothing if the stores had not reached memory.
  for (const int32_t address : {0x0800, 0x0808, 0x0FFF}) {
    EXPECT_EQ(m.mem[address], 0) << "the store to $" << std::hex << address;
  }
  for (const auto& [line, column] : {std::pair{1, 0}, {1, 1}, {8, 2}}) {
    for (int32_t k = 0; k < 8; ++k) {
      EXPECT_EQ(m.pixels[line * kScreenWidth + column * 8 + k], m.VICltblue)
          << "line " << line << ", column " << column;
    }
  }
}

TEST(Renderer, EightLinesAdvanceYpossByOneAndBringDatlinBack) {
  VideoMachine video;
  video.m().yposs = 5;
  video.m().datlin = 3;
  for (int32_t line = 40; line < 48; ++line) {
    video.m().updatevic(line);
    EXPECT_EQ(video.m().yposs, line < 44 ? 5 : 6) << "after line " << line;
  }
  EXPECT_EQ(video.m().datlin, 3);
}

TEST(Renderer, FrameDrawsRows1To199AndLeavesRow0AndTheSpareCell) {
  VideoMachine video;
  constexpr int32_t kUntouched = 0x00123456;
  // A value that is neither pen nor background, so any cell written by the frame shows up.
  video.m().pixels.fill(kUntouched);
  // Glyph 1 marks bitmap row 0 only, glyph 2 bitmap row 7 only.
  video.setGlyph(1, {kSolid, 0, 0, 0, 0, 0, 0, 0});
  video.setGlyph(2, {0, 0, 0, 0, 0, 0, 0, kSolid});
  video.m().mem[kDefaultScreen + 0 * 40] = 1;
  video.m().mem[kDefaultScreen + 3 * 40] = 2;
  video.m().mem[kDefaultScreen + 24 * 40] = 2;

  video.drawFrame();

  for (int32_t column = 0; column < kScreenWidth; ++column) {
    EXPECT_EQ(video.pixel(0, column), kUntouched);
  }
  EXPECT_EQ(video.m().pixels[kScreenWidth * kScreenHeight], kUntouched);
  // Pixel row y shows bitmap row (y - 1) mod 8 of text row (y - 1) div 8.
  EXPECT_EQ(cellPixels(video, 1, 0), "PPPPPPPP");
  EXPECT_EQ(cellPixels(video, 2, 0), "BBBBBBBB");
  EXPECT_EQ(cellPixels(video, 3 * 8 + 8, 0), "PPPPPPPP");
  EXPECT_EQ(cellPixels(video, 3 * 8 + 7, 0), "BBBBBBBB");
  // The eighth bitmap row of text row 24 would be line 200: never drawn.
  EXPECT_EQ(cellPixels(video, 199, 0), "BBBBBBBB");
  // 199 drawn lines are 24 * 8 + 7, so the counters stop in text row 24 with glyph row 7 still to
  // come.
  EXPECT_EQ(video.m().yposs, 24);
  EXPECT_EQ(video.m().datlin, 7);
  EXPECT_EQ(video.toolkit.borderColours.size(), 199u);
}

TEST(Renderer, BackgroundChangeTakesEffectFromTheNextDrawnLine) {
  VideoMachine video;
  video.m().updatevic(1);
  video.m().mem[cell::kBackgroundColour] = 2;
  video.m().updatevic(2);
  EXPECT_EQ(video.pixel(1, 0), kBackground);
  EXPECT_EQ(video.pixel(2, 0), 0xEE0000);
}

TEST(Renderer, SkippedFrameChangesNothing) {
  VideoMachine video;
  video.setGlyph(0, {kSolid, kSolid, kSolid, kSolid, kSolid, kSolid, kSolid, kSolid});
  video.m().frameskip = 1;
  // Above 15 on purpose: the cell must keep 20, without the reduction to a colour number that the
  // next test sees for the background.
  video.m().mem[cell::kBorderColour] = 20;
  video.m().yposs = 3;
  video.m().datlin = 2;
  // `auto` makes a full copy here; a reference would compare the array with itself.
  const auto pixelsBefore = video.m().pixels;

  video.m().updatevic(30);

  EXPECT_EQ(video.m().mem[cell::kBorderColour], 20);
  EXPECT_EQ(video.m().pixels, pixelsBefore);
  EXPECT_EQ(video.m().yposs, 3);
  EXPECT_EQ(video.m().datlin, 2);
  EXPECT_EQ(video.m().bordercol, 0);
  EXPECT_TRUE(video.toolkit.borderColours.empty());
}

TEST(Renderer, LineAbove199SetsColoursButDrawsNothing) {
  VideoMachine video;
  video.setGlyph(0, {kSolid, kSolid, kSolid, kSolid, kSolid, kSolid, kSolid, kSolid});
  // One past the highest colour number: the call writes it back to the cell as 0, even though no
  // pixels are drawn.
  video.m().mem[cell::kBackgroundColour] = 16;
  video.m().yposs = 7;
  video.m().datlin = 4;
  const auto pixelsBefore = video.m().pixels;

  video.m().updatevic(200);

  EXPECT_EQ(video.m().mem[cell::kBackgroundColour], 0);
  EXPECT_EQ(video.m().backcol, 0);
  EXPECT_EQ(video.toolkit.borderColours, std::vector<ToolkitColour>{0xEF3300});
  EXPECT_EQ(video.m().pixels, pixelsBefore);
  EXPECT_EQ(video.m().yposs, 7);
  EXPECT_EQ(video.m().datlin, 4);
}

}  // namespace
}  // namespace tamo::test

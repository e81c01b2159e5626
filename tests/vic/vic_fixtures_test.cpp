// The video chip in the hardware model, shown by small 6502 programs (tests/vic/fixtures):
// each runs as the KERNAL from power-on, and the frame it leaves is compared with a golden
// picture that was looked at and reasoned about from the chip's description.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "c64/c64.h"
#include "c64/palette.h"
#include "roms/builtin_roms.h"
#include "tests/support/golden_image.h"
#include "tests/support/recording_toolkit.h"

namespace tamo::c64 {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFixture(const std::string& name) {
  std::ifstream in(fs::path(TAMO_VIC_FIXTURES) / (name + ".kernal"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixtures' character ROM, of their own so that the pictures do not follow the built-in
// set: character c's lines 0-6 are its code turned left by the line's number, line 7 empty;
// the space (32) is empty.
std::vector<uint8_t> fixtureCharacters() {
  std::vector<uint8_t> rom(0x1000);
  for (int c = 0; c < 512; ++c) {
    const int code = c & 0xFF;
    if (code == 32) continue;
    for (int line = 0; line < 7; ++line) {
      rom[c * 8 + line] = static_cast<uint8_t>(code << line | code >> (8 - line));
    }
  }
  return rom;
}

// A machine running fixture `name` as its KERNAL.
class Fixture {
 public:
  explicit Fixture(const std::string& name) : model(std::make_unique<C64>(toolkit)) {
    RomImages roms = builtinRoms();
    roms.chargen = fixtureCharacters();
    roms.kernal = readFixture(name);
    EXPECT_EQ(roms.kernal.size(), 0x2000u) << name;
    model->load(roms);
    model->setSkipLevel(0);
  }
  void runFrames(uint64_t frames) { model->runFrames(frames); }

  // The frame as a picture in the machine's palette.
  bool writePicture(const fs::path& path, std::string& error) const {
    QImage image(VicFrame::kWidth, VicFrame::kHeight, QImage::Format_RGB32);
    for (int y = 0; y < VicFrame::kHeight; ++y) {
      for (int x = 0; x < VicFrame::kWidth; ++x) {
        const int32_t rgb = kPalPalette[model->vic().frame().row(y)[x] & 0x0F];
        image.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(rgb));
      }
    }
    if (image.save(QString::fromStdString(path.string()))) return true;
    error = "cannot write " + path.string();
    return false;
  }
  void expectGolden(const std::string& golden) const {
    test::expectMatchesGolden(
        fs::path(TAMO_VIC_GOLDEN) / golden,
        [this](const fs::path& path, std::string& error) { return writePicture(path, error); });
  }
  uint8_t pixel(int column, int rasterLine) const {
    return model->vic().frame().row(rasterLine - VicFrame::kFirstLine)[column];
  }

  test::RecordingToolkit toolkit;
  std::unique_ptr<C64> model;
};

constexpr int columnOfX(int x) {
  return x >= 496 ? x - 496 : x + 8;
}

// Sprite 0 at X 344 and sprite 2 at X 0 lie under the side borders; sprite 3 at X 24 starts
// at the window's first column (32); sprite 1 at X 343 shows its first column only; sprite 4
// is 48 x 42; sprite 5 shows its pairs in background, brown, yellow and light green; sprite
// 6 at X 488 runs on to X 7 under the left border; sprite 7 is cut by the bottom border.
TEST(VicFixtures, SpritePositions) {
  Fixture fixture("sprite_positions");
  fixture.runFrames(3);
  EXPECT_EQ(fixture.pixel(columnOfX(24), 151), 4);   // sprite 3's box, top left
  EXPECT_EQ(fixture.pixel(columnOfX(23), 151), 14);  // the border before it
  EXPECT_EQ(fixture.pixel(columnOfX(343), 91), 2);   // sprite 1's first column
  EXPECT_EQ(fixture.pixel(columnOfX(344), 91), 14);  // then the border
  EXPECT_EQ(fixture.pixel(columnOfX(0), 121), 14);   // sprite 2 hidden
  EXPECT_EQ(fixture.pixel(columnOfX(147), 171), 5);  // sprite 4: 48 pixels wide
  EXPECT_EQ(fixture.pixel(columnOfX(148), 171), 6);
  EXPECT_EQ(fixture.pixel(columnOfX(100), 212), 5);  // and 42 lines tall
  EXPECT_EQ(fixture.pixel(columnOfX(100), 213), 6);
  EXPECT_EQ(fixture.pixel(columnOfX(202), 201), 9);   // multicolour %01
  EXPECT_EQ(fixture.pixel(columnOfX(204), 201), 7);   // %10: its own colour
  EXPECT_EQ(fixture.pixel(columnOfX(206), 201), 13);  // %11
  EXPECT_EQ(fixture.pixel(0, 231), 14);               // sprite 6 under the border too
  fixture.expectGolden("sprite_positions.png");
}

// Sprite 0 wins over sprite 1 where they overlap, and being behind the foreground, lets the
// letters show through both; sprites 0 and 1, and 2 and 3, collide with each other (bits
// 0-3), sprites 0, 1 and 4 with the letters.
TEST(VicFixtures, PrioritiesAndCollisions) {
  Fixture fixture("priority_collisions");
  fixture.runFrames(4);
  EXPECT_EQ(fixture.model->ram()[0x02], 0x0F);
  EXPECT_EQ(fixture.model->ram()[0x03], 0x13);
  fixture.expectGolden("priority_collisions.png");
}

// The top and bottom borders open: sprites 0 and 1 in them, the idle byte's pattern above
// and below the 25 rows; the side borders stay.
TEST(VicFixtures, OpenTopAndBottomBorders) {
  Fixture fixture("borders");
  fixture.runFrames(4);
  EXPECT_EQ(fixture.pixel(columnOfX(100), 256), 1);  // sprite 0's top left, line 256
  EXPECT_EQ(fixture.pixel(columnOfX(200), 21), 7);   // sprite 1, line 21
  EXPECT_EQ(fixture.pixel(columnOfX(300), 261), 2);  // sprite 2's last line
  EXPECT_EQ(fixture.pixel(columnOfX(27), 270), 0);   // the idle byte $18: X 27 and 28
  EXPECT_EQ(fixture.pixel(columnOfX(26), 270), 6);
  EXPECT_EQ(fixture.pixel(columnOfX(10), 270), 14);  // the side border
  fixture.expectGolden("borders.png");
}

// The raster loop's red bar from X 248 to 295 in lines 100-199, the right border open from
// line 100 and the left one from line 101 to 200, sprite 7 in the right border.
TEST(VicFixtures, MidLineColourSplitAndOpenSideBorder) {
  Fixture fixture("raster_loop");
  fixture.runFrames(4);
  for (int line : {100, 130, 140, 151, 199}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(fixture.pixel(columnOfX(247), line), 6);
    EXPECT_EQ(fixture.pixel(columnOfX(248), line), 2);
    EXPECT_EQ(fixture.pixel(columnOfX(295), line), 2);
    EXPECT_EQ(fixture.pixel(columnOfX(296), line), 6);
    EXPECT_EQ(fixture.pixel(columnOfX(375), line), 6);     // right border open
    EXPECT_EQ(fixture.pixel(columnOfX(10), line + 1), 6);  // and the next line's left
  }
  EXPECT_EQ(fixture.pixel(columnOfX(350), 131), 1);  // sprite 7
  EXPECT_EQ(fixture.pixel(columnOfX(370), 99), 14);
  EXPECT_EQ(fixture.pixel(columnOfX(370), 200), 14);
  fixture.expectGolden("raster_loop.png");
}

// FLD: rows 0-3, 32 lines of background, then row 4 from line $73.
TEST(VicFixtures, FlexibleLineDistance) {
  Fixture fixture("fld");
  fixture.runFrames(4);
  for (int line = 0x53; line < 0x73; ++line) {
    for (int x = 32; x < 352; x += 3) ASSERT_EQ(fixture.pixel(x, line), 6) << line;
  }
  fixture.expectGolden("fld.png");
}

// FLI: each line of a cell row in the colours of its own screen.
TEST(VicFixtures, Fli) {
  Fixture fixture("fli");
  fixture.runFrames(16);  // the screens and the bitmap take some eleven frames to fill
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const int line = 0x30 + 8 * 10 + k;  // row 10's lines, line k takes screen k
    EXPECT_EQ(fixture.pixel(32 + 8 * 20, line), k + 1);
    EXPECT_EQ(fixture.pixel(32 + 8 * 20 + 4, line), 15 - k);
  }
  fixture.expectGolden("fli.png");
}

// Stores to the bitmap inside a character row: the lines the chip showed before them keep
// the bytes they read, however late the chip is caught up.
TEST(VicFixtures, AStoreToTheBitmapShowsFromItsLineOn) {
  Fixture fixture("memory_split");
  fixture.runFrames(8);  // the bitmap takes some five frames to clear
  const int left = columnOfX(24 + 8 * 20);
  for (int line = 0x83; line <= 0x8A; ++line) {
    if (line == 0x87) continue;  // stored about when read
    SCOPED_TRACE(line);
    const uint8_t shown = line < 0x87 ? 2 : 0;
    EXPECT_EQ(fixture.pixel(left, line), shown);
    EXPECT_EQ(fixture.pixel(left + 7, line), shown);
    EXPECT_EQ(fixture.pixel(left + 8, line), 0);
  }
  fixture.expectGolden("memory_split.png");
}

class VicModes : public ::testing::TestWithParam<int> {};

// The eight modes; the three with ECM and another mode bit set are black.
TEST_P(VicModes, EachModeShowsTheScreenAsTheChipDoes) {
  Fixture fixture("modes-" + std::to_string(GetParam()));
  fixture.runFrames(12);  // the bitmap takes some eight frames to fill
  if (GetParam() >= 5) {
    for (int y = 51; y < 251; y += 7) {
      for (int x = 32; x < 352; x += 5) ASSERT_EQ(fixture.pixel(x, y), 0) << x << "," << y;
    }
  }
  fixture.expectGolden("modes_" + std::to_string(GetParam()) + ".png");
}
INSTANTIATE_TEST_SUITE_P(AllEight, VicModes, ::testing::Range(0, 8));

}  // namespace
}  // namespace tamo::c64

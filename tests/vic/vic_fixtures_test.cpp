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

#include "c64/hardware_model.h"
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

// A machine running fixture `name` as its KERNAL, on the built-in character ROM.
class Fixture {
 public:
  explicit Fixture(const std::string& name)
      : machine(std::make_unique<Machine>(toolkit)), model(std::make_unique<HardwareModel>(*machine)) {
    RomImages roms = builtinRoms();
    roms.kernal = readFixture(name);
    EXPECT_EQ(roms.kernal.size(), 0x2000u) << name;
    model->load(roms);
    machine->skiplevel = 0;
  }
  void runFrames(uint64_t frames) { model->runFrames(frames); }

  // The frame as a picture in the machine's palette.
  bool writePicture(const fs::path& path, std::string& error) const {
    QImage image(VicFrame::kWidth, VicFrame::kHeight, QImage::Format_RGB32);
    for (int y = 0; y < VicFrame::kHeight; ++y) {
      for (int x = 0; x < VicFrame::kWidth; ++x) {
        const int32_t rgb = machine->colourOf(model->frame()[y * VicFrame::kWidth + x]);
        image.setPixel(x, y, 0xFF000000u | static_cast<uint32_t>(rgb));
      }
    }
    if (image.save(QString::fromStdString(path.string()))) return true;
    error = "cannot write " + path.string();
    return false;
  }
  void expectGolden(const std::string& golden) const {
    test::expectMatchesGolden(fs::path(TAMO_VIC_GOLDEN) / golden,
                              [this](const fs::path& path, std::string& error) {
                                return writePicture(path, error);
                              });
  }
  uint8_t pixel(int column, int rasterLine) const {
    return model->frameIndexAt(column, rasterLine);
  }

  test::RecordingToolkit toolkit;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<HardwareModel> model;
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
  EXPECT_EQ(fixture.pixel(columnOfX(24), 151), 4);    // sprite 3's box, top left
  EXPECT_EQ(fixture.pixel(columnOfX(23), 151), 14);   // the border before it
  EXPECT_EQ(fixture.pixel(columnOfX(343), 91), 2);    // sprite 1's first column
  EXPECT_EQ(fixture.pixel(columnOfX(344), 91), 14);   // then the border
  EXPECT_EQ(fixture.pixel(columnOfX(0), 121), 14);    // sprite 2 hidden
  EXPECT_EQ(fixture.pixel(columnOfX(147), 171), 5);   // sprite 4: 48 pixels wide
  EXPECT_EQ(fixture.pixel(columnOfX(148), 171), 6);
  EXPECT_EQ(fixture.pixel(columnOfX(100), 212), 5);   // and 42 lines tall
  EXPECT_EQ(fixture.pixel(columnOfX(100), 213), 6);
  EXPECT_EQ(fixture.pixel(columnOfX(202), 201), 9);   // multicolour %01
  EXPECT_EQ(fixture.pixel(columnOfX(204), 201), 7);   // %10: its own colour
  EXPECT_EQ(fixture.pixel(columnOfX(206), 201), 13);  // %11
  EXPECT_EQ(fixture.pixel(0, 231), 14);               // sprite 6 under the border too
  fixture.expectGolden("sprite_positions.png");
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

/*
 * Checks the PNG files written from the last frame shown on a `MemoryDisplay`. A test hands 320 by
 * 200 pixels to `present`, which blits them into the display; `writeFrameImage` or
 * `writeScreenshotImage` then saves what the display holds, and the file is read back or compared
 * with a golden image. The screenshot adds the border and stretches the height, while the frame
 * image keeps the pixels as they are. Presenting has to come before writing, and failures are
 * reported through a false result and a message.
 */
#include "app/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden_image.h"
#include "video/fastblit.h"
#include "video/memory_display.h"
#include "video_fixture.h"

namespace tamo::test {
namespace {

namespace fs = std::filesystem;

// The golden screenshot of the fixture below; TAMO_REBASELINE=1 ctest -R Screenshot
// rewrites it after an intended change.
const fs::path kGoldenScreenshot = fs::path(TAMO_VIDEO_GOLDEN_DIR) / "fixture_screenshot.png";

// The mask drops the alpha byte that QImage puts on top, so the result compares directly with
// 0xRRGGBB values.
uint32_t rgbAt(const QImage& image, int32_t x, int32_t y) {
  return image.pixel(x, y) & 0xFFFFFF;
}

// A folder of its own for each test, removed afterwards.
struct ScreenshotFixture : ::testing::Test {
  // The test name and process id keep tests running in parallel apart. Clearing the folder first
  // matters when an earlier run that was cut short had the same id, since one test counts the
  // files.
  ScreenshotFixture() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::path(::testing::TempDir()) /
             ("tamo_video_" + std::string(test->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~ScreenshotFixture() override { fs::remove_all(folder); }

  void present(const int32_t* pixels) { blit.Blit32(pixels, display, 320, 200); }

  fs::path folder;
  MemoryDisplay display;
  // `FAIL` returns from the lambda only, so the test is marked as failed but carries on.
  FastBlit blit{[](const std::string& text) { FAIL() << text; }};
  std::string error;
};

// A few glyphs and screen codes on the default screen, drawn as one frame.
void drawFixtureScreen(VideoMachine& video) {
  video.setGlyph(1, {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF});  // box
  video.setGlyph(2, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});  // checks
  video.setGlyph(3, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01});  // diagonal
  struct Placed {
    int32_t row, column;
    uint8_t code;
  };
  constexpr Placed kScreenCodes[] = {{0, 0, 1},   {0, 1, 2},   {0, 2, 3},   {12, 18, 1},
                                     {12, 19, 2}, {12, 20, 3}, {13, 20, 1}, {24, 39, 1}};
  for (const Placed& placed : kScreenCodes) {
    video.m().mem[kDefaultScreen + placed.row * 40 + placed.column] = placed.code;
  }
  video.drawFrame();
}

TEST_F(ScreenshotFixture, ScreenshotOfTheFixtureMatchesTheGoldenImage) {
  VideoMachine video;
  drawFixtureScreen(video);
  present(video.m().pixels.data());

  // The border colour is read after the frame has been drawn, since drawing is what sets
  // `bordercol`.
  expectMatchesGolden(kGoldenScreenshot, [&](const fs::path& path, std::string& message) {
    return writeScreenshotImage(path, display, video.m().bordercol, message);
  });
}

// The picture starts at (16, 24) in a 360 by 263 box. Stretching 200 rows to 208 must repeat
// exactly 8 of them, without skipping or reordering any.
TEST_F(ScreenshotFixture, ScreenshotIsTheBorderBoxWithTheFrameStretchedTo320x208Inside) {
  // Each pixel tells its own row and column.
  std::vector<int32_t> frame(320 * 200);
  for (int32_t y = 0; y < 200; ++y) {
    // The column needs fewer than 12 bits, and row 199 with column 319 gives 0xC713F, which fits
    // in the 24 colour bits that survive in the file.
    for (int32_t x = 0; x < 320; ++x) frame[y * 320 + x] = (y << 12) | x;
  }
  present(frame.data());
  constexpr int32_t kBorder = 0x0033EF;
  const fs::path path = folder / "window.png";
  ASSERT_TRUE(writeScreenshotImage(path, display, kBorder, error)) << error;

  const QImage image = readPng(path);
  ASSERT_EQ(image.width(), 360);
  ASSERT_EQ(image.height(), 263);
  int32_t repeatedRows = 0;
  // With -1 as the start, the first picture row can only be source row 0.
  int32_t previousRow = -1;
  for (int32_t y = 0; y < 263; ++y) {
    for (int32_t x = 0; x < 360; ++x) {
      const bool inPicture = x >= 16 && x < 336 && y >= 24 && y < 232;
      if (!inPicture) {
        ASSERT_EQ(rgbAt(image, x, y), uint32_t{kBorder}) << x << ", " << y;
        continue;
      }
      const uint32_t pixel = rgbAt(image, x, y);
      ASSERT_EQ(pixel & 0xFFF, uint32_t(x - 16)) << x << ", " << y;
      // The row bookkeeping runs once per line, at the first picture column; the check above
      // covers the others.
      if (x != 16) continue;
      const int32_t sourceRow = static_cast<int32_t>(pixel >> 12);
      ASSERT_TRUE(sourceRow == previousRow || sourceRow == previousRow + 1) << y;
      if (sourceRow == previousRow) ++repeatedRows;
      previousRow = sourceRow;
    }
  }
  EXPECT_EQ(previousRow, 199);
  EXPECT_EQ(repeatedRows, 8);
}

TEST_F(ScreenshotFixture, FramePngIsTheLastPresentedFrameAsItIs) {
  VideoMachine video;
  drawFixtureScreen(video);
  // A red frame presented first would show through if the second one did not replace it
  // completely.
  std::vector<int32_t> older(320 * 200, 0xEE0000);
  present(older.data());
  present(video.m().pixels.data());
  const fs::path path = folder / "frame.png";
  ASSERT_TRUE(writeFrameImage(path, display, error)) << error;

  const QImage image = readPng(path);
  ASSERT_EQ(image.width(), 320);
  ASSERT_EQ(image.height(), 200);
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      ASSERT_EQ(rgbAt(image, x, y), uint32_t(video.pixel(y, x))) << x << ", " << y;
    }
  }
}

TEST_F(ScreenshotFixture, RewritingLeavesOnlyTheFinishedFile) {
  std::vector<int32_t> frame(320 * 200, 0x0000AF);
  present(frame.data());
  const fs::path path = folder / "frame.png";
  ASSERT_TRUE(writeFrameImage(path, display, error)) << error;
  // Writes the other kind of image to the same path, so the width of 360 below proves that the
  // first file was replaced.
  ASSERT_TRUE(writeScreenshotImage(path, display, 0, error)) << error;

  int32_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(readPng(path).width(), 360);
}

TEST_F(ScreenshotFixture, MissingFolderIsAnErrorNamingThePath) {
  std::vector<int32_t> frame(320 * 200);
  // With a frame present, the folder is the only thing left to complain about.
  present(frame.data());
  const fs::path path = folder / "no such folder" / "shot.png";
  for (const bool screenshot : {false, true}) {
    // Otherwise the second writer could pass on the message left by the first.
    error.clear();
    const bool written = screenshot ? writeScreenshotImage(path, display, 0, error)
                                    : writeFrameImage(path, display, error);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  }
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(ScreenshotFixture, NothingIsWrittenBeforeAFrameIsPresented) {
  const fs::path path = folder / "frame.png";
  EXPECT_FALSE(writeFrameImage(path, display, error));
  EXPECT_NE(error.find("no frame"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace tamo::test

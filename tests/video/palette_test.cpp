/*
 * Puts colour numbers into the machine's memory, runs updatevic(1) and checks both the resulting
 * pixels and the border colours recorded by the fake toolkit. The two use opposite byte orders:
 * pixels carry red in the high byte, toolkit colours carry blue there. The lookup functions
 * colourOf and tcol are also called directly.
 */
#include <gtest/gtest.h>

#include "video_fixture.h"

namespace tamo::test {
namespace {

struct PaletteEntry {
  uint8_t number;
  int32_t red, green, blue;
};

// One colour per number, the same in the picture and in the border box.
constexpr PaletteEntry kPalette[] = {
    {0, 0, 0, 0},        {1, 255, 255, 255}, {2, 238, 0, 0},    {3, 69, 252, 252},
    {4, 168, 0, 168},    {5, 0, 168, 0},     {6, 0, 0, 175},    {7, 252, 252, 0},
    {8, 168, 84, 0},     {9, 128, 44, 0},    {10, 252, 84, 84}, {11, 84, 84, 84},
    {12, 128, 128, 128}, {13, 84, 252, 84},  {14, 0, 51, 239},  {15, 168, 168, 168},
};

TEST(Palette, EveryNumberHasItsColourAsAPixelAndAsTheBorder) {
  VideoMachine video;
  for (const PaletteEntry& entry : kPalette) {
    SCOPED_TRACE(int{entry.number});
    // Entry 14 (0, 51, 239) gives 0x0033EF here and 0xEF3300 in the toolkit's order below.
    const int32_t pixel = (entry.red << 16) | (entry.green << 8) | entry.blue;
    EXPECT_EQ(video.m().colourOf(entry.number), pixel);

    video.m().mem[cell::kBorderColour] = entry.number;
    video.m().updatevic(1);
    const int32_t toolkitOrder = (entry.blue << 16) | (entry.green << 8) | entry.red;
    // One machine serves the whole table and its list keeps growing, so only the latest entry
    // belongs to this number.
    EXPECT_EQ(video.toolkit.borderColours.back(), toolkitOrder);
  }
}

TEST(Palette, TcolLooksUpCrcAndReplacesNumbersAbove15ByZero) {
  struct Case {
    uint8_t crc;
    uint8_t crcAfter;
    int32_t pencol;
  };
  // 15 and 16 sit on either side of the limit. 200 tells replacement by zero from masking, as its
  // low four bits would give 8.
  for (const Case& c :
       {Case{14, 14, 0x0033EF}, Case{15, 15, 0xA8A8A8}, Case{16, 0, 0}, Case{200, 0, 0}}) {
    SCOPED_TRACE(int{c.crc});
    VideoMachine video;
    // A value that no case expects, so a tcol that left pencol untouched would fail.
    video.m().pencol = 0x123456;
    video.m().crc = c.crc;
    video.m().tcol();
    EXPECT_EQ(video.m().crc, c.crcAfter);
    EXPECT_EQ(video.m().pencol, c.pencol);
  }
}

TEST(Palette, ColourNumbersAbove15InTheRegistersBecomeZeroInMemory) {
  for (const uint8_t number : {uint8_t{16}, uint8_t{20}, uint8_t{255}}) {
    SCOPED_TRACE(int{number});
    VideoMachine video;
    video.m().mem[cell::kBorderColour] = number;
    video.m().mem[cell::kBackgroundColour] = number;
    video.m().updatevic(1);
    EXPECT_EQ(video.m().mem[cell::kBorderColour], 0);
    EXPECT_EQ(video.m().mem[cell::kBackgroundColour], 0);
    EXPECT_EQ(video.m().bordercol, 0);
    EXPECT_EQ(video.m().backcol, 0);
    // Compares the whole list: one update must report the border exactly once, already as colour
    // 0.
    EXPECT_EQ(video.toolkit.borderColours, std::vector<ToolkitColour>{0});
    EXPECT_EQ(video.pixel(1, 0), 0);
  }
}

TEST(Palette, DefaultScreenShowsLightBlueTextOnBlueInALightBlueBorder) {
  VideoMachine video;
  // 0xF0 sets the left four pixels of the glyph's top row, so in the first cell pixel 0 is text
  // and pixel 4 background.
  video.setGlyph(1, {0xF0, 0, 0, 0, 0, 0, 0, 0});
  video.m().mem[kDefaultScreen] = 1;
  video.m().updatevic(1);
  EXPECT_EQ(video.pixel(1, 0), 0x0033EF);
  EXPECT_EQ(video.pixel(1, 4), 0x0000AF);
  EXPECT_EQ(video.toolkit.borderColours, std::vector<ToolkitColour>{0xEF3300});
}

}  // namespace
}  // namespace tamo::test

#pragma once

// The 6569 video chip (PAL) in its text modes: the raster counter and its interrupt, the
// screen and character memory it reads in its 16 KB bank, colour RAM, and the border and
// background colours line by line. The machine ends each raster line at its cycle; the chip
// draws the line then, into a 320 x 200 picture of the display area.
//
// Bitmap modes and sprites come later: their registers are kept already, the mode of each
// line picks its drawer from one table, and a bitmap line is drawn black for now.

#include <array>
#include <cstdint>

#include "c64/interrupt_lines.h"

namespace tamo::c64 {

// What the video chip reads: its own view of RAM, with the character ROM at $1000-$1FFF of
// banks 0 and 2, and colour RAM on its own 4-bit bus.
struct VideoMemory {
  const uint8_t* ram = nullptr;           // 64 KB
  const uint8_t* characterRom = nullptr;  // 4 KB
  const uint8_t* colourRam = nullptr;     // 1 K cells
};

using Palette = std::array<int32_t, 16>;  // 0x00RRGGBB per colour number

class Vic {
 public:
  static constexpr int kCyclesPerLine = 63;
  static constexpr int kLinesPerFrame = 312;
  static constexpr int kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;
  static constexpr int kPictureWidth = 320;
  static constexpr int kPictureHeight = 200;
  static constexpr int kFirstPictureLine = 51;  // the 25-row display window
  static constexpr int kBadLineCycles = 40;     // taken from the processor on a bad line

  enum Register : uint8_t {
    kControl1 = 0x11,
    kRaster = 0x12,
    kControl2 = 0x16,
    kMemoryPointers = 0x18,
    kInterruptFlags = 0x19,
    kInterruptEnable = 0x1A,
    kSpriteSpriteCollision = 0x1E,
    kSpriteBackgroundCollision = 0x1F,
    kBorderColour = 0x20,
    kBackgroundColour0 = 0x21,
    kBackgroundColour1 = 0x22,
    kBackgroundColour2 = 0x23,
    kBackgroundColour3 = 0x24,
    kLastColour = 0x2E,
  };
  static constexpr uint8_t kRasterInterrupt = 0x01;

  Vic(InterruptLines& lines, const VideoMemory& memory, const Palette& palette)
      : lines_(lines), memory_(memory), palette_(palette) {}

  void reset();
  void setPalette(const Palette& palette) { palette_ = palette; }
  // `reg` is taken modulo 64: the registers repeat over $D000-$D3FF.
  uint8_t read(uint8_t reg);
  void write(uint8_t reg, uint8_t value);
  // CIA 2's port A bits 0-1 select the bank, inverted: %11 is bank 0 at $0000.
  void selectBank(uint8_t ciaPortA) {
    bankBase_ = static_cast<uint16_t>((3 - (ciaPortA & 3)) << 14);
  }
  uint16_t bankBase() const { return bankBase_; }

  uint16_t rasterLine() const { return raster_; }
  // Ends the current raster line, drawing it when `draw` and it lies in the picture, then
  // moves on to the next line and compares it. Returns true when the frame wrapped to 0.
  bool endLine(bool draw);
  // Cycles the processor loses on the current line while the chip fetches a character row.
  int stolenCycles() const;

  const int32_t* picture() const { return picture_.data(); }
  // The border colour number each line ended with, for the frame just drawn.
  uint8_t borderColourOfLine(int line) const { return borderOfLine_[line]; }
  // The byte the chip sees at `offset` of its bank.
  uint8_t peekVideo(uint16_t offset) const { return *view(offset); }

 private:
  struct LineSource;
  using LineDrawer = void (*)(const Vic&, const LineSource&, int32_t* out);
  static void drawStandardText(const Vic&, const LineSource&, int32_t* out);
  static void drawMulticolourText(const Vic&, const LineSource&, int32_t* out);
  static void drawExtendedColourText(const Vic&, const LineSource&, int32_t* out);
  static void drawBlack(const Vic&, const LineSource&, int32_t* out);
  static const LineDrawer kDrawers[8];

  const uint8_t* view(uint16_t offset) const;
  int32_t colour(uint8_t number) const { return palette_[number & 0x0F]; }
  void drawLine(int line);
  void compareRaster();
  void updateLine();

  InterruptLines& lines_;
  VideoMemory memory_;
  Palette palette_;

  std::array<uint8_t, 64> registers_{};
  uint16_t raster_ = 0;
  uint16_t compare_ = 0;
  uint8_t interruptFlags_ = 0;
  uint8_t interruptEnable_ = 0;
  uint16_t bankBase_ = 0;
  std::array<int32_t, kPictureWidth * kPictureHeight> picture_{};
  std::array<uint8_t, kLinesPerFrame> borderOfLine_{};
};

}  // namespace tamo::c64

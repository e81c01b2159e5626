#include <array>
#include <cstring>

#include "common/toolkit.h"
#include "core/machine.h"

namespace tamo {

namespace {

constexpr int32_t kCellWidth = 8;
constexpr int32_t kTextColumns = 40;
constexpr uint8_t kBitmapRows = 8;
constexpr uint8_t kLastColourNumber = 15;
constexpr uint32_t kAddressMask = 0xFFFF;

// For every bitmap row value, an all-ones mask for each set pixel; bit 7 is the leftmost.
// A cell is then drawn without branches: background ^ ((pen ^ background) & mask).
using CellMasks = std::array<std::array<int32_t, kCellWidth>, 256>;

constexpr CellMasks makeCellMasks() {
  CellMasks masks{};
  for (int32_t row = 0; row < 256; ++row) {
    for (int32_t k = 0; k < kCellWidth; ++k) {
      masks[row][k] = (row & (0x80 >> k)) != 0 ? -1 : 0;
    }
  }
  return masks;
}

alignas(64) constexpr CellMasks kCellMasks = makeCellMasks();

// Four pixels as one value of the vector registers every x86-64 has: a cell row is then
// computed and stored in two steps, with no copy through the stack.
constexpr int32_t kPixelsPerVector = 4;
using PixelVector = int32_t __attribute__((vector_size(kPixelsPerVector * sizeof(int32_t))));

// A colour number above 15 is replaced by 0 where it is stored, so the program reads 0 back.
void replaceUnknownColour(uint8_t& number) {
  if (number > kLastColourNumber) number = 0;
}

}  // namespace

void Machine::updatevic(int32_t line) {
  if (frameskip != 0) return;

  replaceUnknownColour(mem[cell::kBorderColour]);
  replaceUnknownColour(mem[cell::kBackgroundColour]);
  bordercol = colourOf(mem[cell::kBorderColour]);
  backcol = colourOf(mem[cell::kBackgroundColour]);
  toolkit().setBorderColour(toToolkitColour(bordercol));

  // Negative lines, which the run loop never gives, draw nothing either.
  if (static_cast<uint32_t>(line) > kLastLine) return;

  xres = kScreenWidth;
  pencol = VICltblue;
  // Formed without sign and kept to 16 bits: screen pages $80-$FF read where they say, and a
  // screen running past $FFFF continues at $0000.
  const uint32_t rowAddress = (static_cast<uint32_t>(mem[cell::kScreenPage]) * 256 +
                               static_cast<uint32_t>(yposs * kTextColumns)) &
                              kAddressMask;
  // The 40 screen codes, read where they lie or, for a screen that runs past $FFFF, gathered.
  std::array<uint8_t, kTextColumns> gathered;
  const uint8_t* screenCodes = &mem[rowAddress];
  if (rowAddress + kTextColumns > kAddressMask + 1) {
    for (uint32_t sx = 0; sx < kTextColumns; ++sx) {
      gathered[sx] = mem[(rowAddress + sx) & kAddressMask];
    }
    screenCodes = gathered.data();
  }
  DrawnLine& drawn = drawnLines_[line];
  const bool unchanged = drawn.drawn != 0 && drawn.glyphRow == datlin &&
                         drawn.background == backcol && drawn.pen == pencol &&
                         std::memcmp(drawn.screenCodes.data(), screenCodes, kTextColumns) == 0;
  if (!unchanged) {
    std::memcpy(drawn.screenCodes.data(), screenCodes, kTextColumns);
    drawn.glyphRow = datlin;
    drawn.drawn = 1;
    drawn.background = backcol;
    drawn.pen = pencol;
    changedRows_[line] = 1;
    const uint8_t* glyphRows = &characterImage[datlin];
    const int32_t penDifference = pencol ^ backcol;
    int32_t* out = &pixels[line * xres];
    for (const uint8_t screenCode : drawn.screenCodes) {
      const auto& masks = kCellMasks[glyphRows[screenCode * kBitmapRows]];
      for (int32_t k = 0; k < kCellWidth; k += kPixelsPerVector) {
        PixelVector mask;
        std::memcpy(&mask, &masks[k], sizeof mask);
        const PixelVector pixelsOut = drawn.background ^ (penDifference & mask);
        std::memcpy(out + k, &pixelsOut, sizeof pixelsOut);
      }
      out += kCellWidth;
    }
  }
  // The cell loop's fields end as a cell-by-cell walk leaves them.
  X = kScreenWidth;
  f = kCellWidth;
  bitpat = 0;

  if (++datlin == kBitmapRows) {
    datlin = 0;
    ++yposs;
  }
}

}  // namespace tamo

// The 6569's pixels: the graphics sequencer in its eight modes, the border flip-flops, the
// frame rows, and the lines not drawn again when nothing they show has changed.

#include <algorithm>
#include <cstring>

#include "c64/vic_ii.h"

namespace tamo::c64 {
namespace {

constexpr int kDisplayStart = 124;  // pixel of X 24, the first display column's
constexpr int kColumns = 40;
constexpr int kFrameEnd = VicII::kFirstFramePixel + VicFrame::kWidth;
constexpr int kLastCyclePixel = 496;  // cycle 63, where the vertical border is compared

// Each graphics byte as eight bytes, 1 for a set bit, the leftmost pixel first.
constexpr std::array<uint64_t, 256> kHiresBits = [] {
  std::array<uint64_t, 256> table{};
  for (int g = 0; g < 256; ++g) {
    for (int k = 0; k < 8; ++k) {
      if ((g >> (7 - k)) & 1) table[g] |= uint64_t{1} << (8 * k);
    }
  }
  return table;
}();
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

void putHires(uint8_t bits, uint8_t pen, uint8_t paper, uint8_t* colour, uint8_t* foreground) {
  const uint64_t set = kHiresBits[bits];
  const uint64_t pixels = paper * kEveryByte ^ set * static_cast<uint8_t>(pen ^ paper);
  std::memcpy(colour, &pixels, 8);
  std::memcpy(foreground, &set, 8);
}

// Each graphics byte as four pixel pairs: for each pair value 1-3, eight bytes of 1 where the
// pixel shows it.
constexpr std::array<std::array<uint64_t, 256>, 4> kPairIs = [] {
  std::array<std::array<uint64_t, 256>, 4> table{};
  for (int g = 0; g < 256; ++g) {
    for (int k = 0; k < 8; ++k) {
      const int value = (g >> (6 - 2 * (k >> 1))) & 3;
      table[value][g] |= uint64_t{1} << (8 * k);
    }
  }
  return table;
}();

void putMulticolour(uint8_t bits, const uint8_t* pens, uint8_t* colour, uint8_t* foreground) {
  const uint64_t pixels = pens[0] * kEveryByte ^ kPairIs[1][bits] * (pens[1] ^ pens[0]) ^
                          kPairIs[2][bits] * (pens[2] ^ pens[0]) ^
                          kPairIs[3][bits] * (pens[3] ^ pens[0]);
  const uint64_t front = kPairIs[2][bits] | kPairIs[3][bits];
  std::memcpy(colour, &pixels, 8);
  std::memcpy(foreground, &front, 8);
}

}  // namespace

// Pixels from what was drawn so far up to `to` (exclusive), with the registers as they are.
void VicII::flushPixels(int to) {
  if (to <= drawnTo_) return;
  if (to < kPixelsPerLine) ++flushes_;
  const int from = drawnTo_;
  const int row = line_ - VicFrame::kFirstLine;
  const bool inFrame = row >= 0 && row < VicFrame::kHeight && frame_.pixels != nullptr && drawing_;
  bool sprites = false;
  for (const SpriteShift& shift : shift_)
    sprites = sprites || shift.armed || shift.shifted >= 0 || shift.loadAt >= 0;
  if (inFrame || sprites) {
    storeLazyColumns();
    drawGraphics(from, to);
  }
  if (sprites) drawSprites(from, to);
  runBorder(from, to, inFrame);
  if (inFrame) putOut(from, to);
  drawnTo_ = to;
}

void VicII::finishLine() {
  if (drawnTo_ >= kPixelsPerLine) return;
  const int row = line_ - VicFrame::kFirstLine;
  const bool whole =
      drawnTo_ == 0 && row >= 0 && row < VicFrame::kHeight && frame_.pixels != nullptr && drawing_;
  if (!whole) {
    flushPixels(kPixelsPerLine);
    if (row >= 0 && row < VicFrame::kHeight && drawing_) forgetLine(row);
    return;
  }
  CachedLine& cached = cache_[row];
  // A line all border: both flip-flops set at its start, no compare line, no sprite.
  const bool sprites = std::any_of(shift_.begin(), shift_.end(), [](const SpriteShift& shift) {
    return shift.armed || shift.loadAt >= 0;
  });
  if (mainBorder_ && verticalBorder_ && !sprites && raster_ != 51 && raster_ != 55) {
    const uint8_t border = colours_[0];
    if (!cached.valid || cached.border != border) {
      std::memset(frame_.pixels + row * VicFrame::kWidth, border, VicFrame::kWidth);
      if (frame_.rowChanged != nullptr) frame_.rowChanged[row] = 1;
      cached.valid = true;
      quietCache_[row].valid = false;
      cached.border = border;
      cached.inputs.mode = 0xFF;  // no whole-line inputs match this
    }
    drawnTo_ = kPixelsPerLine;
    return;
  }
  if (!sprites && lazyColumns_ == kColumns) {
    // No sprite and the g-data described: known by its description and the registers.
    QuietInputs inputs;
    gatherQuietInputs(inputs);
    QuietLine& quiet = quietCache_[row];
    if (quiet.valid && std::memcmp(&quiet.inputs, &inputs, sizeof(QuietInputs)) == 0) {
      mainBorder_ = quiet.mainBorder != 0;
      verticalBorder_ = quiet.verticalBorder != 0;
      drawnTo_ = kPixelsPerLine;
      return;
    }
    flushPixels(kPixelsPerLine);
    quiet.inputs = inputs;
    quiet.valid = true;
    quiet.mainBorder = mainBorder_;
    quiet.verticalBorder = verticalBorder_;
    cached.valid = false;
    return;
  }
  storeLazyColumns();
  gatherInputs(currentInputs_);
  if (cached.valid && std::memcmp(&cached.inputs, &currentInputs_, sizeof(LineInputs)) == 0) {
    // The row shows what it showed a frame ago: only what it did to the chip is done again.
    const LineOutcome& outcome = cached.outcome;
    mainBorder_ = outcome.mainBorder != 0;
    verticalBorder_ = outcome.verticalBorder != 0;
    for (int n = 0; n < 8; ++n) {
      shift_[n].armed = (outcome.armed & (1 << n)) != 0;
      shift_[n].data = outcome.data[n];
      shift_[n].loadAt = -1;
    }
    if (outcome.spriteSprite != 0) {
      if (spriteSpriteCollision_ == 0) raiseInterrupt(kSpriteSpriteInterrupt);
      spriteSpriteCollision_ |= outcome.spriteSprite;
    }
    if (outcome.spriteBackground != 0) {
      if (spriteBackgroundCollision_ == 0) raiseInterrupt(kSpriteBackgroundInterrupt);
      spriteBackgroundCollision_ |= outcome.spriteBackground;
    }
    drawnTo_ = kPixelsPerLine;
    return;
  }
  flushPixels(kPixelsPerLine);
  std::memcpy(&cached.inputs, &currentInputs_, sizeof(LineInputs));
  quietCache_[row].valid = false;
  cached.border = 0xFF;  // drawn from its inputs, not as a border line
  LineOutcome& outcome = cached.outcome;
  outcome.spriteSprite = lineSpriteSprite_;
  outcome.spriteBackground = lineSpriteBackground_;
  outcome.mainBorder = mainBorder_;
  outcome.verticalBorder = verticalBorder_;
  outcome.armed = 0;
  for (int n = 0; n < 8; ++n) {
    if (shift_[n].armed) outcome.armed |= static_cast<uint8_t>(1 << n);
    outcome.data[n] = shift_[n].data;
  }
  cached.valid = true;
}

// The registers and flip-flops both kinds of inputs hold.
template <typename Inputs>
void VicII::gatherLineRegisters(Inputs& inputs) const {
  std::memcpy(inputs.colours, colours_.data(), colours_.size());
  inputs.mode = static_cast<uint8_t>(((control1_ >> 4) & 6) | ((control2_ >> 4) & 1));
  inputs.xscroll = control2_ & 7;
  inputs.csel = control2_ & 0x08;
  inputs.rsel = control1_ & 0x08;
  inputs.den = control1_ & 0x10;
  inputs.mainBorder = mainBorder_;
  inputs.verticalBorder = verticalBorder_;
}

// What a line without sprites, its g-data described, follows from at its start.
void VicII::gatherQuietInputs(QuietInputs& inputs) const {
  const bool text = lazyKind_ == kLazyRomText;
  inputs.matrix = text ? lazyMatrix_ : 0;
  inputs.glyphs = text ? lazyGlyphs_ : nullptr;
  inputs.raster = raster_;
  inputs.kind = lazyKind_;
  inputs.idleByte = text ? 0 : lazyIdleByte_;
  inputs.codes = text ? lazyCodes_ : 0;
  gatherLineRegisters(inputs);
  std::memset(inputs.pad, 0, sizeof(inputs.pad));
}

// Everything a whole line's pixels and its effects follow from, at the line's start.
void VicII::gatherInputs(LineInputs& inputs) const {
  std::memcpy(inputs.g, gData_.data(), 40);
  std::memcpy(inputs.ch, gChar_.data(), 40);
  std::memcpy(inputs.col, gColour_.data(), 40);
  gatherLineRegisters(inputs);
  inputs.xExpand = xExpand_;
  inputs.multicolour = spriteMulticolour_;
  inputs.priority = priority_;
  inputs.raster = raster_;
  inputs.loadArms = 0;
  inputs.armed = 0;
  inputs.pad[0] = inputs.pad[1] = inputs.pad[2] = 0;
  for (int n = 0; n < 8; ++n) {
    const SpriteShift& shift = shift_[n];
    inputs.spriteX[n] = spriteX_[n];
    if (shift.armed) inputs.armed |= static_cast<uint8_t>(1 << n);
    inputs.data[n] = shift.data;
    inputs.loadAt[n] = shift.loadAt;
    inputs.loadData[n] = shift.loadAt >= 0 ? shift.loadData : 0;
    if (shift.loadAt >= 0 && shift.loadArms) inputs.loadArms |= static_cast<uint8_t>(1 << n);
  }
}

// The sequencer shows column i from X 24 + 8i + XSCROLL. Outside the 40 columns it shifts
// out zeros with no video matrix data.
void VicII::drawGraphics(int from, int to) {
  const int mode = ((control1_ >> 4) & 6) | ((control2_ >> 4) & 1);
  const int start = kDisplayStart + (control2_ & 7);
  const int end = start + 320;
  const uint8_t* background = &colours_[kBackgroundColour0 - kBorderColour];
  // Zeros: background 0, but black in hires bitmap (the video matrix's 0) and the invalid modes.
  const uint8_t empty = mode == 2 || mode >= 5 ? 0 : background[0];
  for (int p = from; p < std::min(to, start); ++p) {
    pixelColour_[p] = empty;
    foreground_[p] = 0;
  }
  for (int p = std::max(from, end); p < to; ++p) {
    pixelColour_[p] = empty;
    foreground_[p] = 0;
  }
  const int first = std::max(from, start);
  const int last = std::min(to, end);
  if (first >= last) return;
  for (int column = (first - start) >> 3; column <= (last - 1 - start) >> 3; ++column) {
    uint8_t* colour = &pixelColour_[start + 8 * column];
    uint8_t* foreground = &foreground_[start + 8 * column];
    const uint8_t bits = gData_[column];
    const uint8_t code = gChar_[column];
    const uint8_t cell = gColour_[column];
    switch (mode) {
      case 0:  // standard text
        putHires(bits, cell, background[0], colour, foreground);
        break;
      case 1:  // multicolour text: cells with colour bit 3 in pixel pairs
        if ((cell & 8) != 0) {
          const uint8_t pens[4] = {background[0], background[1], background[2],
                                   static_cast<uint8_t>(cell & 7)};
          putMulticolour(bits, pens, colour, foreground);
        } else {
          putHires(bits, cell & 7, background[0], colour, foreground);
        }
        break;
      case 2:  // hires bitmap
        putHires(bits, code >> 4, code & 0x0F, colour, foreground);
        break;
      case 3: {  // multicolour bitmap
        const uint8_t pens[4] = {background[0], static_cast<uint8_t>(code >> 4),
                                 static_cast<uint8_t>(code & 0x0F), cell};
        putMulticolour(bits, pens, colour, foreground);
        break;
      }
      case 4:  // extended colour text
        putHires(bits, cell, background[code >> 6], colour, foreground);
        break;
      default: {  // invalid: black, the foreground as in the mode without ECM
        static constexpr uint8_t kBlack[4] = {0, 0, 0, 0};
        const bool pairs = mode == 7 || (mode == 5 && (cell & 8) != 0);
        if (pairs) {
          putMulticolour(bits, kBlack, colour, foreground);
        } else {
          putHires(bits, 0, 0, colour, foreground);
        }
        break;
      }
    }
  }
}

// The main and vertical border flip-flops over pixels `from`-`to`, drawing the border where
// the main one is set when `draw`.
void VicII::runBorder(int from, int to, bool draw) {
  const bool wide = (control2_ & 0x08) != 0;
  const bool tall = (control1_ & 0x08) != 0;
  const int left = wide ? kDisplayStart : kDisplayStart + 7;           // X 24 / 31
  const int right = wide ? kDisplayStart + 320 : kDisplayStart + 311;  // X 344 / 335
  const int top = tall ? 51 : 55;
  const int bottom = tall ? 251 : 247;
  const bool enabled = (control1_ & 0x10) != 0;
  const uint8_t colour = colours_[0];
  const auto apply = [&](int p) {
    if (p == right) {
      mainBorder_ = true;
      return;
    }
    if (raster_ == bottom) verticalBorder_ = true;
    if (raster_ == top && enabled) verticalBorder_ = false;
    if (p == left && !verticalBorder_) mainBorder_ = false;
  };
  if (!draw && from == 0 && to == kPixelsPerLine) {
    // A whole line: the left compare, the right one (which sets the main flip-flop), the
    // vertical compares again in cycle 63.
    apply(left);
    mainBorder_ = true;
    apply(kLastCyclePixel);
    return;
  }
  for (int p = from; p < to;) {
    if (p == left || p == right || p == kLastCyclePixel) apply(p);
    int next = to;
    for (const int event : {left, right, kLastCyclePixel}) {
      if (event > p && event < next) next = event;
    }
    if (mainBorder_ && draw) std::memset(&pixelColour_[p], colour, static_cast<size_t>(next - p));
    p = next;
  }
}

void VicII::putOut(int from, int to) {
  const int first = std::max(from, kFirstFramePixel);
  const int last = std::min(to, kFrameEnd);
  if (first >= last) return;
  const int row = line_ - VicFrame::kFirstLine;
  std::memcpy(frame_.pixels + row * VicFrame::kWidth + (first - kFirstFramePixel),
              &pixelColour_[first], static_cast<size_t>(last - first));
  if (frame_.rowChanged != nullptr) frame_.rowChanged[row] = 1;
}

}  // namespace tamo::c64

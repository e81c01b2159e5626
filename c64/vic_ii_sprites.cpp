// The 6569's sprites: their DMA, the MC/MCBASE counters and Y-expansion flip-flops, and the
// shift registers that put their pixels out by X coordinate, with priorities and collisions.

#include <algorithm>

#include "c64/vic_ii.h"

namespace tamo::c64 {

// The fetches of sprites `first` to `end` - 1 that fall in cycles `from`-`to`: the pointer
// always, the data while the sprite's DMA is on.
void VicII::runSpriteSlots(int first, int end, int from, int to) {
  for (int n = first; n < end; ++n) {
    const int cycle = firstSpriteCycle(n);
    const bool on = (spriteDma_ & (1 << n)) != 0;
    // The pointer is read always; only a sprite with DMA uses it.
    if (on && from <= cycle && cycle <= to) {
      spritePointerAccess(n);
      spriteDataAccess(n, 0);
    }
    if (from <= cycle + 1 && cycle + 1 <= to && (spriteDma_ & (1 << n)) != 0) {
      spriteDataAccess(n, 1);
      spriteDataAccess(n, 2);
    }
  }
}

void VicII::spritePointerAccess(int n) {
  spritePointer_[n] = fetch(static_cast<uint16_t>((memoryPointers_ & 0xF0) << 6 | 0x3F8 | n));
}

// The three bytes go to the shift register's top, middle and bottom; after the third the
// register holds the sprite's line, from the pixel of that access's phi2 on.
void VicII::spriteDataAccess(int n, int byte) {
  const uint8_t value = fetch(static_cast<uint16_t>(spritePointer_[n] << 6 | mc_[n]));
  mc_[n] = (mc_[n] + 1) & 63;
  fetchedSprite_[n] = (fetchedSprite_[n] << 8 | value) & 0xFFFFFF;
  if (byte != 2) return;
  SpriteShift& shift = shift_[n];
  const int cycle = firstSpriteCycle(n) + 1;
  shift.loadAt = static_cast<int16_t>(pixelOfCycle(cycle));
  shift.loadData = fetchedSprite_[n];
  shift.loadArms = (spriteDisplay_ & (1 << n)) != 0;
}

void VicII::spriteCounterStep15() {
  if (spriteDma_ == 0) return;  // MCBASE matters only to a sprite with DMA
  for (int n = 0; n < 8; ++n) {
    if ((expansionFlipFlop_ & (1 << n)) != 0) mcBase_[n] = (mcBase_[n] + 2) & 63;
  }
}

void VicII::spriteCounterStep16() {
  if (spriteDma_ == 0) return;
  for (int n = 0; n < 8; ++n) {
    const uint8_t bit = static_cast<uint8_t>(1 << n);
    if ((expansionFlipFlop_ & bit) != 0) mcBase_[n] = (mcBase_[n] + 1) & 63;
    if (mcBase_[n] == 63) {
      spriteDma_ &= static_cast<uint8_t>(~bit);
      spriteDisplay_ &= static_cast<uint8_t>(~bit);
    }
  }
}

void VicII::spriteExpansionStep55() {
  expansionFlipFlop_ ^= yExpand_;
}

void VicII::loadSpriteCounters58() {
  if (spriteDma_ == 0) return;
  for (int n = 0; n < 8; ++n) {
    mc_[n] = mcBase_[n];
    const uint8_t bit = static_cast<uint8_t>(1 << n);
    if ((spriteDma_ & bit) != 0 && spriteY_[n] == (raster_ & 0xFF)) spriteDisplay_ |= bit;
  }
}

// The flip-flop is held set while a sprite's bit is clear. Clearing the bit in cycle 15 of
// a line whose flip-flop is reset crunches the sprite: MCBASE is loaded from a mix of its
// own bits and MC's instead of going on by three.
void VicII::writeYExpand(uint8_t value) {
  const int cycle = cycle_ == 1 ? kCyclesPerLine : cycle_ - 1;
  if (cycle == 15) {
    const uint8_t crunched = static_cast<uint8_t>(yExpand_ & ~value & ~expansionFlipFlop_);
    for (int n = 0; n < 8; ++n) {
      if ((crunched & (1 << n)) == 0) continue;
      mcBase_[n] =
          static_cast<uint8_t>((0x2A & (mcBase_[n] & mc_[n])) | (0x15 & (mcBase_[n] | mc_[n])));
    }
  }
  yExpand_ = value;
  expansionFlipFlop_ |= static_cast<uint8_t>(~value);
}

// Pixels `from`-`to` (exclusive) of the sprites over the graphics already in the line.
void VicII::drawSprites(int from, int to) {
  int lowest = to;
  int highest = from;
  for (int n = 0; n < 8; ++n) {
    SpriteShift& shift = shift_[n];
    const uint8_t bit = static_cast<uint8_t>(1 << n);
    const bool expanded = (xExpand_ & bit) != 0;
    const bool multicolour = (spriteMulticolour_ & bit) != 0;
    const int width = expanded ? 48 : 24;
    const int start = spriteX_[n] < kPixelsPerLine ? (spriteX_[n] + 100) % kPixelsPerLine : -1;
    const uint8_t behind = (priority_ & bit) != 0 ? 0x80 : 0;
    const uint8_t colours[4] = {0, colours_[kSpriteMulticolour0 - kBorderColour],
                                colours_[kSpriteColour0 + n - kBorderColour],
                                colours_[kSpriteMulticolour1 - kBorderColour]};
    int p = from;
    while (p < to) {
      if (shift.loadAt == p) {
        shift.data = shift.loadData;
        shift.armed = shift.loadArms;
        shift.shifted = -1;
        shift.loadAt = -1;
      }
      const int nextLoad = shift.loadAt > p && shift.loadAt < to ? shift.loadAt : to;
      if (shift.shifted < 0) {
        if (shift.armed && start >= p && start < nextLoad) {
          p = start;
          shift.shifted = 0;
          shift.armed = false;
        } else {
          p = nextLoad;
        }
        continue;
      }
      const int count = std::min(width - shift.shifted, nextLoad - p);
      lowest = std::min(lowest, p);
      highest = std::max(highest, p + count);
      for (int k = 0; k < count; ++k, ++p) {
        const int index = expanded ? (shift.shifted + k) >> 1 : shift.shifted + k;
        const int value = multicolour ? (shift.data >> (22 - 2 * (index >> 1))) & 3
                                      : ((shift.data >> (23 - index)) & 1) << 1;
        if (value == 0) continue;
        if (spriteMask_[p] == 0) spriteColour_[p] = colours[value] | behind;
        spriteMask_[p] |= bit;
      }
      shift.shifted = static_cast<int16_t>(shift.shifted + count);
      if (shift.shifted >= width) shift.shifted = -1;
    }
  }
  // The lowest-numbered sprite's pixel shows, unless it lies behind foreground graphics.
  uint8_t spriteSprite = 0;
  uint8_t spriteBackground = 0;
  for (int p = lowest; p < highest; ++p) {
    const uint8_t mask = spriteMask_[p];
    if (mask == 0) continue;
    spriteMask_[p] = 0;
    if ((mask & (mask - 1)) != 0) spriteSprite |= mask;
    const bool foreground = foreground_[p] != 0;
    if (foreground) spriteBackground |= mask;
    const uint8_t colour = spriteColour_[p];
    if ((colour & 0x80) == 0 || !foreground) pixelColour_[p] = colour & 0x0F;
  }
  lineSpriteSprite_ |= spriteSprite;
  lineSpriteBackground_ |= spriteBackground;
  // The interrupt comes with the first collision after the register was read empty.
  if (spriteSprite != 0) {
    if (spriteSpriteCollision_ == 0) raiseInterrupt(kSpriteSpriteInterrupt);
    spriteSpriteCollision_ |= spriteSprite;
  }
  if (spriteBackground != 0) {
    if (spriteBackgroundCollision_ == 0) raiseInterrupt(kSpriteBackgroundInterrupt);
    spriteBackgroundCollision_ |= spriteBackground;
  }
}

}  // namespace tamo::c64

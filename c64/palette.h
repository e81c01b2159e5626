#pragma once

// The hardware model's colours: a measured PAL palette (the "Pepto" measurement of a PAL
// VIC-II's sixteen colours, as commonly published), 0x00RRGGBB per colour number.

#include <array>
#include <cstdint>

namespace tamo::c64 {

using Palette = std::array<int32_t, 16>;

constexpr Palette kPalPalette = {
    0x000000,  // black
    0xFFFFFF,  // white
    0x68372B,  // red
    0x70A4B2,  // cyan
    0x6F3D86,  // purple
    0x588D43,  // green
    0x352879,  // blue
    0xB8C76F,  // yellow
    0x6F4F25,  // orange
    0x433900,  // brown
    0x9A6759,  // light red
    0x444444,  // dark grey
    0x6C6C6C,  // grey
    0x9AD284,  // light green
    0x6C5EB5,  // light blue
    0x959595,  // light grey
};

// Two neighbouring pixels at once: colour numbers a | b << 4 give a's colour in the low and
// b's in the high half (the frame is stored little-endian), so a row takes half the lookups.
constexpr std::array<uint64_t, 256> kPalPalettePairs = [] {
  std::array<uint64_t, 256> pairs{};
  for (unsigned both = 0; both < 256; ++both) {
    pairs[both] = static_cast<uint32_t>(kPalPalette[both & 0x0F]) |
                  static_cast<uint64_t>(static_cast<uint32_t>(kPalPalette[both >> 4])) << 32;
  }
  return pairs;
}();

}  // namespace tamo::c64

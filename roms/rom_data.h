#pragma once

#include <array>
#include <cstdint>
#include <span>

// The assembled images of the built-in ROM set, generated at build time.
namespace tamo::rom_data {

extern const std::array<uint8_t, 8192> kKernal;
extern const std::array<uint8_t, 8192> kBasic;
extern const std::array<uint8_t, 4096> kChargen;

// An address range of the images that holds instructions only, no data.
struct CodeRange {
  uint16_t first;
  uint16_t last;
  const char* segment;
};

std::span<const CodeRange> codeRanges();

}  // namespace tamo::rom_data

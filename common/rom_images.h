#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamo {

constexpr size_t kKernalSize = 8192;
constexpr size_t kBasicSize = 8192;
constexpr size_t kChargenSize = 4096;

// The three ROM images the machine starts from, each exactly its region's size.
struct RomImages {
  std::vector<uint8_t> kernal;
  std::vector<uint8_t> basic;
  std::vector<uint8_t> chargen;
};

struct RomLoadResult {
  std::optional<RomImages> images;
  std::string error;  // set when images is empty: names the file and what was wrong
};

// Reads `kernal`, `basic` and `chargen` from a folder. Every file must exist, be readable
// and have exactly the size of its region.
RomLoadResult readRomFolder(const std::filesystem::path& folder);

// The window's caption for a KERNAL by its revision byte at $E4AC.
std::string captionFor(uint8_t revision);

}  // namespace tamo

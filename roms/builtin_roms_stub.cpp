/*
 * Supplies correctly sized, zero-filled images in place of a real ROM set, and refuses every
 * export without touching the folder.
 */
#include <fstream>

#include "roms/builtin_roms.h"

namespace tamo {

const RomImages& builtinRoms() {
  static const RomImages images{std::vector<uint8_t>(kKernalSize), std::vector<uint8_t>(kBasicSize),
                                std::vector<uint8_t>(kChargenSize)};
  return images;
}

bool exportRoms(const std::filesystem::path&, std::string& error) {
  error = "no built-in ROM set";
  return false;
}

}  // namespace tamo

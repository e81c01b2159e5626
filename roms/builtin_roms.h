#pragma once

#include <filesystem>
#include <string>

#include "common/rom_images.h"

namespace tamo {

// Tamo Emu's own ROM set, built with the program.
const RomImages& builtinRoms();

// Writes kernal, basic and chargen into `folder`, making the folder itself when it is missing.
// The three files appear together or not at all; on failure returns false with `error` set.
bool exportRoms(const std::filesystem::path& folder, std::string& error);

}  // namespace tamo

#pragma once

#include "core/rom_images.h"

namespace tamo {

struct WindowOptions {
  bool debugger = false;
};

int runWindow(int& argc, char** argv, const RomImages& roms, const WindowOptions& options);

}  // namespace tamo

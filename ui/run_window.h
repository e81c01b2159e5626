#pragma once

#include <string>

#include "core/rom_images.h"

namespace tamo {

struct WindowOptions {
  bool debugger = false;
};

// Empty when a window can be tried; otherwise why not (no display named at all). Checked
// before the toolkit starts, which would abort the process instead.
std::string windowUnavailableReason();

// Opens the window and runs until it is closed. When the toolkit finds no display it can
// use, the process ends with `noDisplayStatus` and a message instead of an abort.
int runWindow(int& argc, char** argv, const RomImages& roms, const WindowOptions& options,
              int noDisplayStatus);

}  // namespace tamo

#pragma once

#include "app/options.h"
#include "core/rom_images.h"

namespace tamo {

// Exit statuses of the program.
enum ExitStatus : int {
  kExitDone = 0,
  kExitInstructionLimit = 1,
  kExitBadInput = 2,
  kExitUnimplementedOpcode = 3,
  kExitOutputFailed = 4,
};

// Runs the machine without a window as the options say; returns the exit status.
int runHeadless(const Options& options, const RomImages& roms);

}  // namespace tamo

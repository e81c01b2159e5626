#pragma once

#include <optional>

#include "app/options.h"
#include "common/rom_images.h"
#include "drive/autostart.h"
#include "drive/drive.h"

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
// `drive8` is what device 8 holds; `autostart` the program to start at the prompt.
int runHeadless(const Options& options, const RomImages& roms, drive::Drive& drive8,
                const std::optional<drive::AutostartPlan>& autostart);

}  // namespace tamo

#pragma once

#include <optional>
#include <string>

#include "c64/sid_dac.h"
#include "core/machine.h"
#include "core/machine_model.h"
#include "core/rom_images.h"
#include "drive/autostart.h"
#include "drive/drive.h"

namespace tamo {

struct WindowOptions {
  bool debugger = false;
  bool warp = false;  // start at warp speed instead of real time
  int zoom = 1;       // the window's size factor, 1 to 3
  Processor processor = Processor::kTable;
  MachineModel machine = MachineModel::kDesigned;
  c64::SidModel sid = c64::SidModel::k6581;
};

// Empty when a window can be tried; otherwise why not (no display named at all). Checked
// before the toolkit starts, which would abort the process instead.
std::string windowUnavailableReason();

// Opens the window and runs until it is closed. When the toolkit finds no display it can
// use, the process ends with `noDisplayStatus` and a message instead of an abort. The window
// takes over what `drive8` holds, and starts `autostart` at the prompt.
int runWindow(int& argc, char** argv, const RomImages& roms, const WindowOptions& options,
              int noDisplayStatus, drive::Drive& drive8,
              const std::optional<drive::AutostartPlan>& autostart);

}  // namespace tamo

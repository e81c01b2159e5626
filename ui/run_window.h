#pragma once

#include <array>
#include <optional>
#include <string>

#include "c64/cia.h"
#include "common/machine_model.h"
#include "common/rom_images.h"
#include "core/machine.h"
#include "drive/autostart.h"
#include "drive/drive.h"
#include "ui/gamepads.h"
#include "ui/joystick_ports.h"

namespace tamo {

class SettingsStore;

struct WindowOptions {
  bool debugger = false;
  bool warp = false;  // start at warp speed instead of real time
  int zoom = 1;       // the window's size factor, 1 to 3
  Processor processor = Processor::kTable;
  MachineKind machine = MachineKind::kDesigned;
  bool fullScreen = false;
  std::optional<uint8_t> skiplevel = std::nullopt;  // none: the start-up's
  // What drives the control ports of the hardware model: [0] port 1, [1] port 2.
  std::array<JoystickChoice, 2> joysticks{};
  // Where the user's choices are kept; none: nothing is remembered (tests).
  SettingsStore* settings = nullptr;
  SidModel sid = SidModel::k6581;
  bool sound = true;  // "Machine" > "Sound"
  int volume = 100;   // percent: 25, 50, 75 or 100
  // The game controllers; none: SDL2's.
  GamepadSource* gamepads = nullptr;
  c64::Cia::Model cia = c64::Cia::Model::k6526;  // the hardware model's CIAs
};

// The window options the command line gave: they override what is stored, for this run only.
struct GivenOptions {
  bool machine = false;
  bool processor = false;
  bool romFolder = false;
  bool zoom = false;
  bool warp = false;
  bool cia = false;
  bool sid = false;
};

// Empty when a window can be tried; otherwise why not (no display named at all). Checked
// before the toolkit starts, which would abort the process instead.
std::string windowUnavailableReason();

// Opens the window and runs until it is closed. When the toolkit finds no display it can
// use, the process ends with `noDisplayStatus` and a message instead of an abort. The window
// takes over what `drive8` holds, and starts `autostart` at the prompt.
// The user's choices made in an earlier run (machine model, processor, ROM folder, window
// size, full screen, warp speed, frameskip level, joysticks) take the place of the options the
// command line did not give, and new choices are kept.
int runWindow(int& argc, char** argv, const RomImages& roms, const WindowOptions& options,
              const GivenOptions& given, int noDisplayStatus, drive::Drive& drive8,
              const std::optional<drive::AutostartPlan>& autostart);

}  // namespace tamo

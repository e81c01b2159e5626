#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/joystick_script.h"
#include "app/run_setup.h"
#include "c64/cia.h"
#include "common/key_map.h"
#include "common/machine_model.h"
#include "common/sid_model.h"
#include "core/machine.h"

namespace tamo {

struct Options {
  bool headless = false;
  bool debugger = false;
  bool warp = false;  // window: start at warp speed
  int zoom = 1;       // window: size factor, 1 to 3
  bool zoomGiven = false;
  bool realTime = false;  // headless: paced like the window
  bool help = false;
  std::string romFolder;  // empty: the built-in ROM set
  std::string exportRomsTo;
  std::string drive8;     // a D64 image or a folder
  std::string autostart;  // a .prg or .d64 whose first program starts at the prompt
  uint64_t frames = 300;
  uint64_t maxInstructions = 0;  // 0: no limit
  uint64_t limitCycles = 0;      // 0: no limit
  std::optional<uint8_t> skiplevel;
  std::string typeText;
  std::vector<C64Key> typeKeys;  // typeText through the key map
  size_t typeDropped = 0;        // its characters without a C64 key
  uint64_t typeAt = 1;
  std::array<JoystickScript, 2> joysticks;  // --joy1, --joy2; empty: not given
  std::array<PaddleScript, 2> paddles;      // --paddles1, --paddles2; empty: not given
  bool printScreen = false;
  bool dumpState = false;
  uint64_t disassembleCount = 0;
  std::string dumpMemoryTo;
  std::string saveStateTo;    // --save-state: a snapshot at exit
  std::string loadStateFrom;  // --load-state: a snapshot before the run
  std::string screenshotTo;
  std::string frameTo;
  std::optional<Processor> processor;  // not given: the table processor (bare: exact)
  bool bare = false;
  bool framesGiven = false;
  std::vector<LoadRequest> loads;
  std::optional<RegisterValues> registers;
  MachineKind machine = MachineKind::kDesigned;
  bool machineGiven = false;
  c64::Cia::Model cia = c64::Cia::Model::k6526;
  bool ciaGiven = false;
  std::string audioTo;          // headless, hardware model: the run's sound as WAV
  std::optional<SidModel> sid;  // not given: the 6581
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;
};

ParseResult parseOptions(int argc, char** argv);
const char* usageText();

}  // namespace tamo

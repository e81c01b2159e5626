#pragma once

// The control-port fixture (fixtures/ports.s): a KERNAL image that reads CIA 1's ports once a
// frame and keeps what it saw, for the machine, headless and window tests.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "common/rom_images.h"
#include "tests/support/temp_folder.h"

namespace tamo::test {

// What the fixture read in one frame.
struct PortsSeen {
  uint8_t dc00;           // port A driving nothing: port 2's joystick
  uint8_t dc01;           // port B the same moment: port 1's joystick
  uint8_t column0Rows;    // $DC01 with column 0 driven low
  uint8_t columnsPulled;  // $DC00 as an input, port B driving all high
  bool operator==(const PortsSeen&) const = default;
};

inline constexpr PortsSeen kNothingSeen{0xFF, 0xFF, 0xFF, 0xFF};

// The paddles the fixture read in one frame: POTX and POTY of port 1, then of port 2.
using PaddlesSeen = std::array<uint8_t, 4>;
template <typename Memory>
PaddlesSeen paddlesSeenIn(const Memory& memory, uint8_t frame) {
  return {memory[0xC400 + frame], memory[0xC500 + frame], memory[0xC600 + frame],
          memory[0xC700 + frame]};
}
inline constexpr uint16_t kPortsFrameCount = 0x02;  // the frames seen so far

// The frame numbered `frame` (from 0), out of the fixture's memory.
template <typename Memory>
PortsSeen portsSeenIn(const Memory& memory, uint8_t frame) {
  return {memory[0xC000 + frame], memory[0xC100 + frame], memory[0xC200 + frame],
          memory[0xC300 + frame]};
}

inline RomImages portsFixtureRoms() {
  return RomImages{readFile(TAMO_PORTS_KERNAL), std::vector<uint8_t>(8192),
                   std::vector<uint8_t>(4096)};
}

// The fixture's ROM set as the folder --roms reads.
inline void writePortsFixtureRoms(const std::filesystem::path& folder) {
  const RomImages roms = portsFixtureRoms();
  writeFile(folder / "kernal", roms.kernal);
  writeFile(folder / "basic", roms.basic);
  writeFile(folder / "chargen", roms.chargen);
}

}  // namespace tamo::test

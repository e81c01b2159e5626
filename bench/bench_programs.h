#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/rom_images.h"
#include "core/machine.h"
#include "roms/builtin_roms.h"

// Programs and ROM sets the benchmarks share, so processors and machine models are measured on
// the same work.
namespace tamo::bench {

constexpr uint16_t kProgramAt = 0xC100;

// Copies a page and counts: LDA abs,X / STA abs,X / INX / BNE run in one pass each time.
inline const std::vector<uint8_t> kCopyLoop = {
    0xBD, 0x00, 0x20,  // C100 LDA $2000,X
    0x9D, 0x00, 0x30,  // C103 STA $3000,X
    0xE8,              // C106 INX
    0xD0, 0xF7,        // C107 BNE $C100
    0xE6, 0xFB,        // C109 INC $FB
    0x4C, 0x00, 0xC1,  // C10B JMP $C100
};

// Arithmetic and shifts on page zero, out of table order: most passes run a single instruction.
inline const std::vector<uint8_t> kArithmetic = {
    0x18,              // C100 CLC
    0xA5, 0x10,        // C101 LDA $10
    0x69, 0x03,        // C103 ADC #$03
    0x0A,              // C105 ASL A
    0x85, 0x10,        // C106 STA $10
    0xC9, 0x80,        // C108 CMP #$80
    0xB0, 0xF4,        // C10A BCS $C100
    0xCA,              // C10C DEX
    0x4C, 0x00, 0xC1,  // C10D JMP $C100
};

// A kernal that only jumps to the program: through $FCE2 in the designed machine, through the
// reset vector in the hardware model.
inline RomImages romsJumpingToProgram() {
  RomImages roms{std::vector<uint8_t>(kKernalSize), std::vector<uint8_t>(kBasicSize),
                 std::vector<uint8_t>(kChargenSize)};
  const size_t reset = cell::kReset - cell::kKernal;
  roms.kernal[reset] = 0x4C;
  roms.kernal[reset + 1] = kProgramAt & 0xFF;
  roms.kernal[reset + 2] = kProgramAt >> 8;
  roms.kernal[0x1FFC] = kProgramAt & 0xFF;
  roms.kernal[0x1FFD] = kProgramAt >> 8;
  return roms;
}

// The designed machine with `program` as its reset code, in RAM at kProgramAt; the frame
// interrupt is masked, so the program alone runs.
inline std::unique_ptr<Machine> designedMachineRunning(Toolkit& toolkit,
                                                       const std::vector<uint8_t>& program) {
  auto machine = std::make_unique<Machine>(toolkit);
  machine->load(romsJumpingToProgram());
  machine->start();
  std::copy(program.begin(), program.end(), &machine->mem[kProgramAt]);
  machine->Iflag = 1;
  return machine;
}

// The ROM set the BASIC benchmarks run: the folder TAMO_BENCH_ROMS names (kernal, basic,
// chargen, e.g. an older build's `tamo --export-roms DIR`, for figures before and after a
// change), else the built-in one.
inline const RomImages& basicRomSet() {
  static const RomImages roms = [] {
    if (const char* folder = std::getenv("TAMO_BENCH_ROMS")) {
      if (auto read = readRomFolder(folder); read.images) return *read.images;
    }
    return builtinRoms();
  }();
  return roms;
}

}  // namespace tamo::bench

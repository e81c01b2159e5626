#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/rom_images.h"
#include "core/machine.h"

namespace tamo::test {

// Glyphs of the fixture's character set: 1 is a solid block, 2 its left half; the others
// are blank.
constexpr uint8_t kBlockGlyph = 1;
constexpr uint8_t kHalfGlyph = 2;

// A ROM set of the right sizes whose KERNAL runs `resetCode` from $FCE2, returns from the
// frame interrupt at $FE47 at once and carries revision 3 ($81 at $E4AC).
inline RomImages fixtureRoms(const std::vector<uint8_t>& resetCode) {
  RomImages roms{std::vector<uint8_t>(kKernalSize, 0), std::vector<uint8_t>(kBasicSize, 0),
                 std::vector<uint8_t>(kChargenSize, 0)};
  auto kernal = [&](int32_t address) -> uint8_t& { return roms.kernal[address - cell::kKernal]; };
  for (size_t i = 0; i < resetCode.size(); ++i) kernal(cell::kReset + int32_t(i)) = resetCode[i];
  kernal(cell::kFrameInterrupt) = 0x40;  // RTI
  kernal(cell::kRevision) = 0x81;
  for (int row = 0; row < 8; ++row) {
    roms.chargen[kBlockGlyph * 8 + row] = 0xFF;
    roms.chargen[kHalfGlyph * 8 + row] = 0xF0;
  }
  return roms;
}

constexpr uint8_t kGreen = 5;
constexpr uint8_t kBlue = 6;

// Screen cells the picture fixture fills: (column, row, glyph).
struct ScreenCell {
  int column, row;
  uint8_t glyph;
};
constexpr ScreenCell kPictureCells[] = {
    {0, 0, kBlockGlyph}, {10, 5, kBlockGlyph}, {39, 0, kHalfGlyph}, {20, 24, kBlockGlyph}};

// Screen at $0400, the cells above, green border, blue background, then an endless loop
// with interrupts on.
inline std::vector<uint8_t> pictureCode() {
  std::vector<uint8_t> code;
  auto append = [&code](std::initializer_list<int> bytes) {
    for (const int byte : bytes) code.push_back(static_cast<uint8_t>(byte));
  };
  append({0xA9, 0x04, 0x8D, 0x88, 0x02});  // LDA #$04, STA $0288
  for (const ScreenCell& c : kPictureCells) {
    const int address = 0x0400 + c.row * 40 + c.column;
    append({0xA9, c.glyph, 0x8D, address & 0xFF, address >> 8});
  }
  append({0xA9, kGreen, 0x8D, 0x20, 0xD0});  // border
  append({0xA9, kBlue, 0x8D, 0x21, 0xD0});   // background
  append({0x58});                            // CLI
  const int loop = cell::kReset + static_cast<int>(code.size());
  append({0x4C, loop & 0xFF, loop >> 8});  // JMP loop
  return code;
}

// Counts its runs in the screen cell $0400 (glyph 1 after the first, 2 after the second),
// waits about twenty frames and then meets the undocumented opcode $02.
inline std::vector<uint8_t> haltingCode() {
  return {0xEE, 0x00,   0x04,              // INC $0400
          0xA9, 0x04,   0x8D, 0x88, 0x02,  // screen at $0400
          0xA9, kGreen, 0x8D, 0x20, 0xD0, 0xA9, kBlue, 0x8D, 0x21, 0xD0,
          0x58,        // CLI
          0xA2, 0x80,  // LDX #$80
          0xA0, 0x00,  // outer: LDY #$00
          0xC8,        // inner: INY
          0xD0, 0xFD,  // BNE inner
          0xCA,        // DEX
          0xD0, 0xF8,  // BNE outer
          0x02};
}
constexpr int32_t kHaltAddress = cell::kReset + 29;

// Counts its runs in $0400 like the halting code, empties the keyboard buffer as a KERNAL's
// start-up does, then shows every key it takes as a block in row 1 (from $0428 on) and
// meets the undocumented opcode $02 when the key is Return.
inline std::vector<uint8_t> returnHaltsCode() {
  return {0xEE, 0x00,   0x04,                           // FCE2 INC $0400
          0xA9, 0x04,   0x8D, 0x88,        0x02,        // FCE5 screen at $0400
          0xA9, kGreen, 0x8D, 0x20,        0xD0,        // FCEA border
          0xA9, kBlue,  0x8D, 0x21,        0xD0,        // FCEF background
          0xA9, 0x00,   0x85, 0xC6,        0x85, 0xFB,  // FCF4 no key waiting, none shown
          0xA2, 0x27,                                   // FCFA LDX #39
          0x9D, 0x28,   0x04,                           // FCFC clear: STA $0428,X
          0xCA, 0x10,   0xFA,                           // FCFF DEX, BPL clear
          0x58,                                         // FD02 CLI
          0xA5, 0xC6,   0xF0, 0xFC,                     // FD03 wait: LDA $C6, BEQ wait
          0x78, 0xA2,   0x00,                           // FD07 SEI, LDX #0
          0xA4, 0xFB,   0xA9, kBlockGlyph,              // FD0A next: LDY $FB, LDA #block
          0x99, 0x28,   0x04, 0xE6,        0xFB,        // FD0E STA $0428,Y, INC $FB
          0xBD, 0x77,   0x02, 0xC9,        0x0D,        // FD13 LDA $0277,X, CMP #13
          0xF0, 0x0D,                                   // FD18 BEQ halt
          0xE8, 0xE4,   0xC6, 0xD0,        0xEB,        // FD1A INX, CPX $C6, BNE next
          0xA9, 0x00,   0x85, 0xC6,        0x58,        // FD1F LDA #0, STA $C6, CLI
          0x4C, 0x03,   0xFD,                           // FD24 JMP wait
          0x02};                                        // FD27 halt
}

// Shows a block in $0400 and loops until the KERNAL's STOP test would find RUN/STOP held
// ($91 = $7F); then shows a block in $0428, and the half block in $0429 when the key it
// typed, code 3, is first in the keyboard buffer, and waits in a loop.
inline std::vector<uint8_t> stopLoopCode() {
  return {0xA9, 0x04,        0x8D, 0x88, 0x02,        // FCE2 screen at $0400
          0xA9, kGreen,      0x8D, 0x20, 0xD0,        // FCE7 border
          0xA9, kBlue,       0x8D, 0x21, 0xD0,        // FCEC background
          0xA9, kBlockGlyph, 0x8D, 0x00, 0x04,        // FCF1 running
          0x58,                                       // FCF6 CLI
          0xA5, 0x91,        0xC9, 0x7F, 0xD0, 0xFA,  // FCF7 loop: LDA $91, CMP #$7F, BNE loop
          0xA9, kBlockGlyph, 0x8D, 0x28, 0x04,        // FCFD stopped
          0xAD, 0x77,        0x02, 0xC9, 0x03, 0xD0, 0x05,  // FD02 LDA $0277, CMP #3, BNE done
          0xA9, kHalfGlyph,  0x8D, 0x29, 0x04,              // FD09 the STOP code came
          0x4C, 0x0E,        0xFD};                         // FD0E done: JMP done
}

// An endless loop at the reset entry.
inline std::vector<uint8_t> idleCode() {
  return {0x4C, 0xE2, 0xFC};
}

}  // namespace tamo::test

#pragma once

#include <cstdint>
#include <vector>

namespace tamo::test {

// Loaded at $C000 and started from BASIC: banks the KERNAL out for its own IRQ vector
// in the RAM beneath, then a raster interrupt turns the border red at line 100 and black
// again at line 200, every frame.
inline const std::vector<uint8_t> kRasterSplit = [] {
  std::vector<uint8_t> code = {
      0x78,              // SEI
      0xA9, 0x7F,        // LDA #$7F
      0x8D, 0x0D, 0xDC,  // STA $DC0D: CIA 1 silent
      0xAD, 0x0D, 0xDC,  // LDA $DC0D
      0xA9, 0x35,        // LDA #$35
      0x85, 0x01,        // STA $01: BASIC and KERNAL out, I/O in
      0xA9, 0x40,        // LDA #<irq
      0x8D, 0xFE, 0xFF,  // STA $FFFE
      0xA9, 0xC0,        // LDA #>irq
      0x8D, 0xFF, 0xFF,  // STA $FFFF
      0xA9, 100,         // LDA #100
      0x8D, 0x12, 0xD0,  // STA $D012
      0xAD, 0x11, 0xD0,  // LDA $D011
      0x29, 0x7F,        // AND #$7F: compare bit 8 clear
      0x8D, 0x11, 0xD0,  // STA $D011
      0xA9, 0x01,        // LDA #1
      0x8D, 0x1A, 0xD0,  // STA $D01A: raster interrupt on
      0xA9, 0x00,        // LDA #0
      0x8D, 0x20, 0xD0,  // STA $D020
      0x58,              // CLI
      0x4C, 0x2F, 0xC0,  // JMP *
  };
  code.resize(0x40, 0xEA);
  const std::vector<uint8_t> irq = {
      0x48,              // irq: PHA
      0xA9, 0x01,        // LDA #1
      0x8D, 0x19, 0xD0,  // STA $D019: acknowledge
      0xAD, 0x12, 0xD0,  // LDA $D012
      0xC9, 150,         // CMP #150
      0xB0, 0x0C,        // BCS late
      0xA9, 0x02,        // LDA #2
      0x8D, 0x20, 0xD0,  // STA $D020: red
      0xA9, 200,         // LDA #200
      0x8D, 0x12, 0xD0,  // STA $D012
      0x68, 0x40,        // PLA, RTI
      0xA9, 0x00,        // late: LDA #0
      0x8D, 0x20, 0xD0,  // STA $D020: black
      0xA9, 100,         // LDA #100
      0x8D, 0x12, 0xD0,  // STA $D012
      0x68, 0x40,        // PLA, RTI
  };
  code.insert(code.end(), irq.begin(), irq.end());
  return code;
}();

}  // namespace tamo::test

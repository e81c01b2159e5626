/*
 * Checks the text produced for raw instruction bytes and the address at which decoding goes on.
 * The table test writes a few bytes into zeroed memory, decodes one instruction and compares both
 * results. The list test decodes four in a row, where each start depends on the length of the
 * instruction before it. Both include an instruction whose operand lies beyond $FFFF.
 */
#include "cpu/disassembler.h"

#include <gtest/gtest.h>

#include <array>

namespace tamo::test {
namespace {

struct DisassemblyCase {
  std::vector<uint8_t> bytes;
  uint32_t at;
  const char* text;
  uint32_t next;
};

class DisassemblerTest : public ::testing::TestWithParam<DisassemblyCase> {};

TEST_P(DisassemblerTest, FormatsEveryAddressingMode) {
  const DisassemblyCase& c = GetParam();
  std::vector<uint8_t> memory(65537, 0);
  // The mask wraps bytes past the top of memory: the JMP at $FFFE has its last byte stored at
  // $0000.
  for (size_t i = 0; i < c.bytes.size(); ++i) memory[(c.at + i) & 0xFFFF] = c.bytes[i];
  uint32_t next = 0;
  EXPECT_EQ(disassembleOne(memory, c.at, next), c.text);
  EXPECT_EQ(next, c.next);
}

// Branches show their target, not the displacement: at $FCF9, 0xFD is -3, so $FCFB - 3 = $FCF8.
// The byte 0x02 is listed as data and advances by one.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisassemblerTest,
    ::testing::Values(DisassemblyCase{{0xEA}, 0xC000, "C000 NOP", 0xC001},
                      DisassemblyCase{{0x0A}, 0xC000, "C000 ASL A", 0xC001},
                      DisassemblyCase{{0xA2, 0xFF}, 0xFCE2, "FCE2 LDX #$FF", 0xFCE4},
                      DisassemblyCase{{0xA5, 0x0F}, 0x0200, "0200 LDA $0F", 0x0202},
                      DisassemblyCase{{0xB5, 0x10}, 0x0200, "0200 LDA $10,X", 0x0202},
                      DisassemblyCase{{0xB6, 0x10}, 0x0200, "0200 LDX $10,Y", 0x0202},
                      DisassemblyCase{{0x8D, 0x20, 0xD0}, 0x0300, "0300 STA $D020", 0x0303},
                      DisassemblyCase{{0xBD, 0x00, 0x04}, 0x0300, "0300 LDA $0400,X", 0x0303},
                      DisassemblyCase{{0xB9, 0x34, 0x12}, 0x0300, "0300 LDA $1234,Y", 0x0303},
                      DisassemblyCase{{0xA1, 0x80}, 0x0300, "0300 LDA ($80,X)", 0x0302},
                      DisassemblyCase{{0x91, 0x2B}, 0x0300, "0300 STA ($2B),Y", 0x0302},
                      DisassemblyCase{{0x6C, 0x18, 0x03}, 0x0300, "0300 JMP ($0318)", 0x0303},
                      DisassemblyCase{{0xD0, 0xFD}, 0xFCF9, "FCF9 BNE $FCF8", 0xFCFB},
                      DisassemblyCase{{0x10, 0x10}, 0x1000, "1000 BPL $1012", 0x1002},
                      DisassemblyCase{{0x02}, 0xFCFF, "FCFF .BYTE $02", 0xFD00},
                      // Operands past $FFFF come from $0000 on.
                      DisassemblyCase{{0x4C, 0x34, 0x12}, 0xFFFE, "FFFE JMP $1234", 0x0001}));

TEST(Disassembly, ListsConsecutiveInstructions) {
  std::vector<uint8_t> memory(65537, 0xEA);
  memory[0xFFFF] = 0xA9;
  const auto lines = disassemble(memory, 0xFFFD, 4);
  // LDA at $FFFF takes its operand from $0000, so the next line starts at $0001.
  EXPECT_EQ(lines, (std::vector<std::string>{"FFFD NOP", "FFFE NOP", "FFFF LDA #$EA", "0001 NOP"}));
}

}  // namespace
}  // namespace tamo::test

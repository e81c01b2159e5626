/*
 * Tells the tests what to expect of each of the 151 handled opcodes: its length, its cycles, the
 * flags it may change and how it leaves PC. The facts sit in one constant array whose order
 * matters, because a row's index also gives its position in the dispatch. The flag masks are built
 * from the bits in cpu_case.h, so they can be compared with what flagsOf returns. From a row, the
 * helpers at the end make a readable name for test output and a runnable instruction with harmless
 * operands.
 */
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/cpu_case.h"

namespace tamo::test {

// How an instruction leaves PC.
enum class Flow : uint8_t {
  kStraight,  // PC moves on by the instruction's length
  // The taken target depends on the operand, so the table does not hold it.
  kBranch,    // conditional: length 2, cycles counted only when taken
  // The length still tells how many bytes to place, but not where PC ends up.
  kJump,      // JMP, JSR, RTS, RTI: PC replaced
  kBreak,     // BRK: one byte, with its message
};

// The flow comes last and has a default, so a row for an instruction that simply moves on can
// leave it out.
struct OpcodeFacts {
  uint8_t opcode;
  // Mnemonic and addressing mode with a blank between them; testName turns that blank into '_'
  // where a test name is needed.
  const char* name;
  // Counts the opcode byte itself, so it runs from 1 to 3.
  uint8_t bytes;
  // The first 115 rows do not always have the 6510's count: ORA zpx is 3 here and 4 there, and NOP
  // is 0. Do not replace them from a 6510 table.
  uint8_t cycles;   // for a branch: when taken
  // A flag missing here must keep its value, so 0 means that the instruction leaves all of them
  // alone. A flag listed here may still come out unchanged, as Z does when a nonzero value is
  // loaded after another.
  uint8_t affects;  // flags the instruction may change
  Flow flow = Flow::kStraight;
};

// 0x82: loads, transfers to A, X or Y, logic, and counting up or down.
constexpr uint8_t kNZ = kN | kZ;
// 0x83: shifts, rotates and compares, which also leave a bit or a borrow result in C.
constexpr uint8_t kNZC = kN | kZ | kC;
// 0xC3: ADC and SBC. BIT spells out its own N, Z and V, because it leaves C alone.
constexpr uint8_t kNZCV = kN | kZ | kC | kV;

// Every opcode with a handler, in dispatch order: entry i sits at position i + 1. Positions
// 1-115 are the original table, 116-151 the documented 6510 opcodes it lacked.
constexpr std::array<OpcodeFacts, 151> kDispatchOrder = {{
    {0x00, "BRK", 1, 0, kB, Flow::kBreak},
    {0x29, "AND imm", 2, 2, kNZ},
    {0x2D, "AND abs", 3, 4, kNZ},
    {0x01, "ORA indx", 2, 6, kNZ},
    {0x11, "ORA indy", 2, 5, kNZ},
    {0x09, "ORA imm", 2, 2, kNZ},
    {0x0D, "ORA abs", 3, 4, kNZ},
    {0x05, "ORA zp", 2, 3, kNZ},
    {0x15, "ORA zpx", 2, 3, kNZ},
    {0x06, "ASL zp", 2, 5, kNZC},
    {0x16, "ASL zpx", 2, 6, kNZC},
    {0x69, "ADC imm", 2, 2, kNZCV},
    {0x6D, "ADC abs", 3, 4, kNZCV},
    {0x65, "ADC zp", 2, 3, kNZCV},
    {0x0E, "ASL abs", 3, 6, kNZC},
    {0x0A, "ASL A", 1, 2, kNZC},
    {0x79, "ADC absy", 3, 4, kNZCV},
    {0x08, "PHP", 1, 4, 0},
    {0x2C, "BIT abs", 3, 3, kN | kZ | kV},
    {0x24, "BIT zp", 2, 4, kN | kZ | kV},
    {0x28, "PLP", 1, 4, kAllFlags},
    {0x20, "JSR", 3, 6, 0, Flow::kJump},
    {0x6C, "JMP ind", 3, 5, 0, Flow::kJump},
    {0x4C, "JMP abs", 3, 3, 0, Flow::kJump},
    {0x2A, "ROL A", 1, 2, kNZC},
    {0x26, "ROL zp", 2, 5, kNZC},
    {0x48, "PHA", 1, 3, 0},
    {0x68, "PLA", 1, 4, kNZ},
    {0xEA, "NOP", 1, 0, 0},
    {0xB8, "CLV", 1, 2, kV},
    {0x78, "SEI", 1, 2, kI},
    {0x38, "SEC", 1, 2, kC},
    {0x58, "CLI", 1, 2, kI},
    {0xD8, "CLD", 1, 2, kD},
    {0x18, "CLC", 1, 2, kC},
    {0xAA, "TAX", 1, 2, kNZ},
    {0xA8, "TAY", 1, 2, kNZ},
    {0x98, "TYA", 1, 2, kNZ},
    {0x8A, "TXA", 1, 2, kNZ},
    {0x9A, "TXS", 1, 2, 0},
    {0xBA, "TSX", 1, 2, kNZ},
    {0xB0, "BCS", 2, 2, 0, Flow::kBranch},
    {0x90, "BCC", 2, 2, 0, Flow::kBranch},
    {0x70, "BVS", 2, 2, 0, Flow::kBranch},
    {0x60, "RTS", 1, 6, 0, Flow::kJump},
    {0xB6, "LDX zpy", 2, 4, kNZ},
    {0xB4, "LDY zpx", 2, 2, kNZ},
    {0xB5, "LDA zpx", 2, 4, kNZ},
    {0xB1, "LDA indy", 2, 5, kNZ},
    {0xA1, "LDA indx", 2, 5, kNZ},
    {0xB9, "LDA absy", 3, 4, kNZ},
    {0xA5, "LDA zp", 2, 3, kNZ},
    {0xBC, "LDY absx", 3, 4, kNZ},
    {0xBE, "LDX absy", 3, 4, kNZ},
    {0xBD, "LDA absx", 3, 4, kNZ},
    {0xAD, "LDA abs", 3, 4, kNZ},
    {0xAE, "LDX abs", 3, 4, kNZ},
    {0xA2, "LDX imm", 2, 2, kNZ},
    {0xA6, "LDX zp", 2, 3, kNZ},
    {0xA0, "LDY imm", 2, 2, kNZ},
    {0xAC, "LDY abs", 3, 4, kNZ},
    {0xA4, "LDY zp", 2, 2, kNZ},
    {0xA9, "LDA imm", 2, 2, kNZ},
    {0x8D, "STA abs", 3, 4, 0},
    {0x9D, "STA absx", 3, 5, 0},
    {0x99, "STA absy", 3, 5, 0},
    {0x91, "STA indy", 2, 6, 0},
    {0x85, "STA zp", 2, 3, 0},
    {0x95, "STA zpx", 2, 4, 0},
    {0x86, "STX zp", 2, 3, 0},
    {0x96, "STX zpy", 2, 4, 0},
    {0x84, "STY zp", 2, 3, 0},
    {0x8C, "STY abs", 3, 4, 0},
    {0x8E, "STX abs", 3, 4, 0},
    {0x94, "STY zpx", 2, 4, 0},
    {0xEE, "INC abs", 3, 6, kNZ},
    {0xF6, "INC zpx", 2, 6, kNZ},
    {0x88, "DEY", 1, 2, kNZ},
    {0xCA, "DEX", 1, 2, kNZ},
    {0xC8, "INY", 1, 2, kNZ},
    {0xCE, "DEC abs", 3, 6, kNZ},
    {0xC6, "DEC zp", 2, 5, kNZ},
    {0xCD, "CMP abs", 3, 4, kNZC},
    {0xD9, "CMP absy", 3, 4, kNZC},
    {0xDD, "CMP absx", 3, 4, kNZC},
    {0xC9, "CMP imm", 2, 2, kNZC},
    {0xC4, "CPY zp", 2, 3, kNZC},
    {0xD1, "CMP indy", 2, 5, kNZC},
    {0xE0, "CPX imm", 2, 2, kNZC},
    {0xEC, "CPX abs", 3, 4, kNZC},
    {0xC0, "CPY imm", 2, 2, kNZC},
    {0xCC, "CPY abs", 3, 4, kNZC},
    {0xC5, "CMP zp", 2, 3, kNZC},
    {0xE4, "CPX zp", 2, 3, kNZC},
    {0xE8, "INX", 1, 2, kNZ},
    {0xE9, "SBC imm", 2, 2, kNZCV},
    {0xE5, "SBC zp", 2, 3, kNZCV},
    {0xF9, "SBC absy", 3, 4, kNZCV},
    {0xE6, "INC zp", 2, 5, kNZ},
    {0x10, "BPL", 2, 2, 0, Flow::kBranch},
    {0x40, "RTI", 1, 2, kAllFlags, Flow::kJump},
    {0xD0, "BNE", 2, 2, 0, Flow::kBranch},
    {0x50, "BVC", 2, 2, 0, Flow::kBranch},
    {0xF0, "BEQ", 2, 2, 0, Flow::kBranch},
    {0x4A, "LSR A", 1, 2, kNZC},
    {0x46, "LSR zp", 2, 5, kNZC},
    {0x4E, "LSR abs", 3, 6, kNZC},
    {0x30, "BMI", 2, 2, 0, Flow::kBranch},
    {0x49, "EOR imm", 2, 2, kNZ},
    {0x4D, "EOR abs", 3, 4, kNZ},
    {0x55, "EOR zpx", 2, 4, kNZ},
    {0x45, "EOR zp", 2, 2, kNZ},
    {0x76, "ROR zpx", 2, 6, kNZC},
    {0x6A, "ROR A", 1, 2, kNZC},
    {0x66, "ROR zp", 2, 5, kNZC},
    // The documented opcodes the original table lacked, with the 6510's lengths and base
    // cycle counts.
    {0x19, "ORA absy", 3, 4, kNZ},
    {0x1D, "ORA absx", 3, 4, kNZ},
    {0x1E, "ASL absx", 3, 7, kNZC},
    {0x21, "AND indx", 2, 6, kNZ},
    {0x25, "AND zp", 2, 3, kNZ},
    {0x2E, "ROL abs", 3, 6, kNZC},
    {0x31, "AND indy", 2, 5, kNZ},
    {0x35, "AND zpx", 2, 4, kNZ},
    {0x36, "ROL zpx", 2, 6, kNZC},
    {0x39, "AND absy", 3, 4, kNZ},
    {0x3D, "AND absx", 3, 4, kNZ},
    {0x3E, "ROL absx", 3, 7, kNZC},
    {0x41, "EOR indx", 2, 6, kNZ},
    {0x51, "EOR indy", 2, 5, kNZ},
    {0x56, "LSR zpx", 2, 6, kNZC},
    {0x59, "EOR absy", 3, 4, kNZ},
    {0x5D, "EOR absx", 3, 4, kNZ},
    {0x5E, "LSR absx", 3, 7, kNZC},
    {0x61, "ADC indx", 2, 6, kNZCV},
    {0x6E, "ROR abs", 3, 6, kNZC},
    {0x71, "ADC indy", 2, 5, kNZCV},
    {0x75, "ADC zpx", 2, 4, kNZCV},
    {0x7D, "ADC absx", 3, 4, kNZCV},
    {0x7E, "ROR absx", 3, 7, kNZC},
    {0x81, "STA indx", 2, 6, 0},
    {0xC1, "CMP indx", 2, 6, kNZC},
    {0xD5, "CMP zpx", 2, 4, kNZC},
    {0xD6, "DEC zpx", 2, 6, kNZ},
    {0xDE, "DEC absx", 3, 7, kNZ},
    {0xE1, "SBC indx", 2, 6, kNZCV},
    {0xED, "SBC abs", 3, 4, kNZCV},
    {0xF1, "SBC indy", 2, 5, kNZCV},
    {0xF5, "SBC zpx", 2, 4, kNZCV},
    {0xF8, "SED", 1, 2, kD},
    {0xFD, "SBC absx", 3, 4, kNZCV},
    {0xFE, "INC absx", 3, 7, kNZ},
}};

// Splits the array by index: rows 0 to 114 are the original ones, and row 115, ORA absy at
// position 116, is the first added one. A row inserted before that point shifts the split and each
// later position; a row added at the end needs only the array's size raised.
constexpr int kOriginalTableSize = 115;

// Starts with the opcode in hex, which keeps names unique and easy to find: 0xA9 gives "opA9_LDA
// imm".
inline std::string opcodeName(const OpcodeFacts& facts) {
  static const char* const kHex = "0123456789ABCDEF";
  // The shift picks the high digit and the mask the low one. The leading std::string makes each +
  // join text instead of adding to a pointer.
  return std::string("op") + kHex[facts.opcode >> 4] + kHex[facts.opcode & 0xF] + "_" + facts.name;
}

// GoogleTest prints a parameter with this operator in its messages instead of dumping the bytes of
// the struct. It has to stay in the namespace of OpcodeFacts to be found.
inline std::ostream& operator<<(std::ostream& out, const OpcodeFacts& facts) {
  return out << opcodeName(facts);
}

// Operand bytes used when only the shape of an instruction matters: zero page $40, absolute
// $2040, both plain RAM away from the code.
inline std::vector<uint8_t> withPlainOperands(const OpcodeFacts& facts) {
  // The braces make a vector of one element holding the opcode; parentheses would make that many
  // zero bytes.
  std::vector<uint8_t> code{facts.opcode};
  // For an immediate this is the value $40, and for a branch an offset of 64 forward: from $C000 a
  // taken one goes to $C002 + $40 = $C042.
  if (facts.bytes >= 2) code.push_back(0x40);
  // The high byte follows the low one, so LDA abs becomes AD 40 20 and reads $2040.
  if (facts.bytes >= 3) code.push_back(0x20);
  // The size equals the row's length, so code placed after these bytes starts at the next
  // instruction.
  return code;
}

}  // namespace tamo::test

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/machine.h"
#include "tests/support/machine_fixture.h"

namespace tamo::test {

// The seven flags as bits of one byte, in the packed status layout (bit 5 unused here).
constexpr uint8_t kN = 0x80;
constexpr uint8_t kV = 0x40;
constexpr uint8_t kB = 0x10;
constexpr uint8_t kD = 0x08;
constexpr uint8_t kI = 0x04;
constexpr uint8_t kZ = 0x02;
constexpr uint8_t kC = 0x01;
constexpr uint8_t kAllFlags = kN | kV | kB | kD | kI | kZ | kC;

inline uint8_t flagsOf(const Machine& m) {
  return static_cast<uint8_t>(m.Nflag * kN | m.Vflag * kV | m.Bflag * kB | m.Dflag * kD |
                              m.Iflag * kI | m.Zflag * kZ | m.Cflag * kC);
}

inline void setFlags(Machine& m, uint8_t flags) {
  m.Nflag = (flags & kN) ? 1 : 0;
  m.Vflag = (flags & kV) ? 1 : 0;
  m.Bflag = (flags & kB) ? 1 : 0;
  m.Dflag = (flags & kD) ? 1 : 0;
  m.Iflag = (flags & kI) ? 1 : 0;
  m.Zflag = (flags & kZ) ? 1 : 0;
  m.Cflag = (flags & kC) ? 1 : 0;
}

// Flags spelled as letters, for readable failure messages: "NV-BDIZC" with '.' for clear.
inline std::string flagText(uint8_t flags) {
  std::string text = "NV-BDIZC";
  for (int bit = 0; bit < 8; ++bit) {
    if (bit != 5 && !(flags & (1 << bit))) text[7 - bit] = '.';
  }
  return text;
}

struct Registers {
  uint8_t a = 0, x = 0, y = 0, sp = 0xFF, p = 0;
};

// Expected registers; a field left at kSame must equal its value before the instruction.
constexpr int16_t kSame = -1;
struct Expected {
  int16_t a = kSame, x = kSame, y = kSame, sp = kSame, p = kSame;
};

struct Cell {
  int32_t address;
  uint8_t value;
};

constexpr int32_t kAfterCode = -1;

inline void setRegisters(Machine& m, const Registers& r) {
  m.Accumulator = r.a;
  m.Xreg = r.x;
  m.Yreg = r.y;
  m.sp = r.sp;
  setFlags(m, r.p);
}

// Registers as `out` names them (kSame: as in `in`) and the cells after an instruction.
inline void expectRegistersAndCells(const Machine& m, const Registers& in, const Expected& out,
                                    const std::vector<Cell>& cells) {
  auto expect = [](int16_t expected, uint8_t before) {
    return expected == kSame ? before : static_cast<uint8_t>(expected);
  };
  EXPECT_EQ(m.Accumulator, expect(out.a, in.a)) << "A";
  EXPECT_EQ(m.Xreg, expect(out.x, in.x)) << "X";
  EXPECT_EQ(m.Yreg, expect(out.y, in.y)) << "Y";
  EXPECT_EQ(m.sp, expect(out.sp, in.sp)) << "SP";
  EXPECT_EQ(flagText(flagsOf(m)), flagText(expect(out.p, in.p))) << "flags";
  for (const Cell& cell : cells) {
    EXPECT_EQ(m.mem[cell.address], cell.value) << "cell $" << std::hex << cell.address;
  }
}

// One processor case: code at `at`, registers and cells before, what must hold after `steps`
// instructions run through Machine::step().
struct CpuCase {
  std::string name;
  std::vector<uint8_t> code;
  Registers in = {};
  std::vector<Cell> memoryIn = {};
  Expected out = {};
  std::vector<Cell> memoryOut = {};
  int32_t cycles = 0;
  int32_t pcAfter = kAfterCode;  // kAfterCode: the address right after the code
  int32_t at = kCodeAt;
  int steps = 1;
  std::vector<std::string> messages = {};
};

inline std::ostream& operator<<(std::ostream& out, const CpuCase& c) {
  return out << c.name;
}

inline std::string cpuCaseName(const ::testing::TestParamInfo<CpuCase>& info) {
  return testName(info.param.name);
}

class CpuCaseTest : public MachineTestWithParam<CpuCase> {
 protected:
  void runCase(const CpuCase& c) {
    for (const Cell& cell : c.memoryIn) m.mem[cell.address] = cell.value;
    runFrom(c.at, c.code);
    setRegisters(m, c.in);
    m.cycles = 0;

    for (int i = 0; i < c.steps; ++i) EXPECT_TRUE(m.step()) << "instruction " << i + 1;

    expectRegistersAndCells(m, c.in, c.out, c.memoryOut);
    const int32_t pc_after =
        c.pcAfter == kAfterCode ? (c.at + static_cast<int32_t>(c.code.size())) & 0xFFFF : c.pcAfter;
    EXPECT_EQ(m.PC, pc_after) << "PC";
    EXPECT_EQ(m.cycles, c.cycles) << "cycles";
    EXPECT_EQ(toolkit.messages, c.messages);
    EXPECT_EQ(m.LogicalFlag, 1);
  }
};

}  // namespace tamo::test

#pragma once

// One instruction of the exact processor on plain RAM: registers and cells before, what must
// hold after, the cycles it took.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exact_memory.h"
#include "cpu/exact_6510.h"
#include "tests/support/cpu_case.h"

namespace tamo::test {

constexpr int32_t kExactCodeAt = 0x1000;

struct ExactCase {
  std::string name;
  std::vector<uint8_t> code;
  Registers in = {};
  std::vector<Cell> memoryIn = {};
  Expected out = {};
  std::vector<Cell> memoryOut = {};
  int cycles = 0;
  int32_t pcAfter = kAfterCode;  // kAfterCode: the address right after the code
  int32_t at = kExactCodeAt;
  bool onlyCyclesAndPc = false;  // cases about timing leave the results to other tables
};

inline std::ostream& operator<<(std::ostream& out, const ExactCase& c) {
  return out << c.name;
}

inline std::string exactCaseName(const ::testing::TestParamInfo<ExactCase>& info) {
  return testName(info.param.name);
}

// The exact processor over the bare machine's plain RAM.
class ExactTest : public OwnedMachineTest {
 protected:
  ExactTest() {
    m.LogicalFlag = 1;
    m.sp = 0xFF;
  }

  void setRegisters(const Registers& r) { test::setRegisters(m, r); }

  // Runs one instruction of `c` and checks everything it names.
  void runCase(const ExactCase& c) {
    for (const Cell& cell : c.memoryIn) m.mem[cell.address] = cell.value;
    placeCode(m, c.at, c.code);
    m.PC = c.at;
    setRegisters(c.in);

    EXPECT_EQ(cpu.step().cycles, c.cycles) << "cycles";
    const int32_t pcAfter =
        c.pcAfter == kAfterCode ? (c.at + static_cast<int32_t>(c.code.size())) & 0xFFFF : c.pcAfter;
    EXPECT_EQ(m.PC, pcAfter) << "PC";
    EXPECT_TRUE(toolkit.messages.empty());
    EXPECT_FALSE(m.pendingReport.has_value());
    if (c.onlyCyclesAndPc) return;

    expectRegistersAndCells(m, c.in, c.out, c.memoryOut);
  }

  Exact6510<BareMemory, Machine> cpu{m, BareMemory{&m}};
};

template <typename Param>
class ExactTestWithParam : public ExactTest, public ::testing::WithParamInterface<Param> {};

}  // namespace tamo::test

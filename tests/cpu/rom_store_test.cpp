// Processor stores into the BASIC and KERNAL images leave them as they are; the rest of the
// address space, the I/O cells included, takes every store.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

struct Target {
  int32_t address;
  bool writable;
};

const Target kTargets[] = {{0x9FFF, true},  {0xA000, false}, {0xB123, false}, {0xBFFF, false},
                           {0xCFFF, true},  {0xD000, true},  {0xD020, true},  {0xDFFF, true},
                           {0xE000, false}, {0xFCE2, false}, {0xFFFF, false}};

// Instructions that write their absolute operand, each of which changes a cell holding $81.
const uint8_t kWritingOpcodes[] = {
    0x8D,  // STA abs
    0x8E,  // STX abs
    0x8C,  // STY abs
    0xEE,  // INC abs
    0xCE,  // DEC abs
    0x0E,  // ASL abs
    0x4E,  // LSR abs
    0x2E,  // ROL abs
    0x6E,  // ROR abs
};

class RomStoreTest : public MachineTestWithParam<uint8_t> {};

TEST_P(RomStoreTest, RomCellsKeepTheirImage) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(testing::Message() << "address $" << std::hex << target.address);
    m.mem[target.address] = 0x81;
    runFrom({GetParam(), static_cast<uint8_t>(target.address & 0xFF),
             static_cast<uint8_t>(target.address >> 8)});
    m.Accumulator = m.Xreg = m.Yreg = 0x42;
    ASSERT_TRUE(m.step());
    EXPECT_EQ(m.PC, kCodeAt + 3);
    if (target.writable) {
      EXPECT_NE(m.mem[target.address], 0x81);
    } else {
      EXPECT_EQ(m.mem[target.address], 0x81);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AbsoluteWrites, RomStoreTest, ::testing::ValuesIn(kWritingOpcodes));

const CpuCase kIndexedCases[] = {
    {.name = "STA absx into KERNAL",
     .code = {0x9D, 0x00, 0xE0},
     .in = {.a = 0x42, .x = 0x10},
     .memoryIn = {{0xE010, 0x81}},
     .memoryOut = {{0xE010, 0x81}},
     .cycles = 5},
    {.name = "STA absy into BASIC",
     .code = {0x99, 0x00, 0xA0},
     .in = {.a = 0x42, .y = 0x10},
     .memoryIn = {{0xA010, 0x81}},
     .memoryOut = {{0xA010, 0x81}},
     .cycles = 5},
    {.name = "STA indy into KERNAL",
     .code = {0x91, 0x40},
     .in = {.a = 0x42, .y = 0x10},
     .memoryIn = {{0x40, 0x00}, {0x41, 0xE0}, {0xE010, 0x81}},
     .memoryOut = {{0xE010, 0x81}},
     .cycles = 6},
    {.name = "STA indx into BASIC",
     .code = {0x81, 0x40},
     .in = {.a = 0x42},
     .memoryIn = {{0x40, 0x10}, {0x41, 0xA0}, {0xA010, 0x81}},
     .memoryOut = {{0xA010, 0x81}},
     .cycles = 6},
    {.name = "STA zp still writes page zero",
     .code = {0x85, 0x40},
     .in = {.a = 0x42},
     .memoryOut = {{0x40, 0x42}},
     .cycles = 3},
    {.name = "INC absx into KERNAL",
     .code = {0xFE, 0x00, 0xE0},
     .in = {.x = 0x10},
     .memoryIn = {{0xE010, 0x81}},
     .out = {.p = kN},
     .memoryOut = {{0xE010, 0x81}},
     .cycles = 7},
};

class IndexedRomStoreTest : public CpuCaseTest {};

TEST_P(IndexedRomStoreTest, Executes) {
  runCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, IndexedRomStoreTest, ::testing::ValuesIn(kIndexedCases),
                         cpuCaseName);

}  // namespace
}  // namespace tamo::test

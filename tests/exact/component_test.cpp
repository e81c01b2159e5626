// The exact processor as a component of its own: its registers, a plain bus, no machine.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cpu/exact_6510.h"

namespace tamo::test {
namespace {

struct PlainBus {
  std::array<uint8_t, 0x10000>* cells;
  uint8_t read(uint16_t address) const { return (*cells)[address]; }
  void write(uint16_t address, uint8_t value) const { (*cells)[address] = value; }
};

TEST(ExactComponentTest, RunsOnItsOwnRegistersAndReportsAJamAsItsStatus) {
  std::array<uint8_t, 0x10000> cells{};
  // LDA #$41, STA $0300, CMP $0300, ASL A, BIT $0300, JAM
  const std::vector<uint8_t> code = {0xA9, 0x41, 0x8D, 0x00, 0x03, 0xCD, 0x00,
                                     0x03, 0x0A, 0x2C, 0x00, 0x03, 0x02};
  std::copy(code.begin(), code.end(), cells.begin() + 0x1000);
  cells[0xFFFC] = 0x00;
  cells[0xFFFD] = 0x10;
  Exact6510<PlainBus> cpu(PlainBus{&cells});

  EXPECT_EQ(cpu.reset(), 7);
  EXPECT_EQ(cpu.state.PC, 0x1000);
  const int expectedCycles[] = {2, 4, 4, 2, 4};
  for (const int cycles : expectedCycles) {
    const exact::Step step = cpu.step();
    EXPECT_FALSE(step.jammed);
    EXPECT_EQ(step.cycles, cycles);
  }
  EXPECT_EQ(cells[0x0300], 0x41);
  EXPECT_EQ(cpu.state.Accumulator, 0x82);
  EXPECT_EQ(cpu.state.Cflag, 0);  // bit 7 of $41, shifted out
  EXPECT_EQ(cpu.state.Zflag, 1);  // $82 AND $41
  EXPECT_EQ(cpu.state.Vflag, 1);  // bit 6 of $41

  const exact::Step jam = cpu.step();
  EXPECT_TRUE(jam.jammed);
  EXPECT_EQ(cpu.state.PC, 0x100C);  // stays on the opcode
}

}  // namespace
}  // namespace tamo::test

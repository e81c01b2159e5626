// Every bus access of the exact processor, cycle by cycle, against the 6502's published cycle
// tables: the dummy reads of implied and stack instructions, JSR, RTS, RTI, BRK and the
// interrupt entry, indexed modes that read the unfixed address, read-modify-write's two
// stores and the reads of taken branches. A chip register that a read acknowledges, and the
// video chip's BA, see each of these accesses.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu/exact_6510.h"

namespace tamo::test {
namespace {

// 64 KB of plain memory that logs each access: "R1234" for a read, "W01FD=12" for a store.
struct LoggingBus {
  std::array<uint8_t, 0x10000>* cells;
  std::string* log;
  uint8_t read(uint16_t address) const {
    append('R', address);
    return (*cells)[address];
  }
  void write(uint16_t address, uint8_t value) const {
    char text[12];
    std::snprintf(text, sizeof text, "W%04X=%02X ", address, value);
    log->append(text);
  }
  // Shown the store of the unchanged byte that read-modify-writes make first.
  void writeUnchanged(uint16_t address, uint8_t value) const { write(address, value); }
  void append(char kind, uint16_t address) const {
    char text[8];
    std::snprintf(text, sizeof text, "%c%04X ", kind, address);
    log->append(text);
  }
};

enum class Start { kStep, kIrq, kNmi };

struct Before {
  uint8_t x = 0, y = 0, sp = 0xFD, p = 0;
  uint16_t at = 0x1000;
  Start start = Start::kStep;
};

struct BusCase {
  const char* name;
  std::vector<uint8_t> code;  // at before.at
  std::string accesses;       // cycle by cycle, the opcode fetch first
  uint16_t pcAfter;
  Before before = {};
};

void PrintTo(const BusCase& c, std::ostream* out) {
  *out << c.name;
}

// Pointers in page zero, the stack above $FD and the vectors.
struct Cell {
  uint16_t address;
  uint8_t value;
};
constexpr Cell kCells[] = {
    {0x0010, 0xFF}, {0x0011, 0x20},                                  // $10 -> $20FF
    {0x00FF, 0x00}, {0x0000, 0x20},                                  // $FF -> $2000 (the wrap)
    {0x01FB, 0x00}, {0x01FC, 0x34}, {0x01FD, 0x12},                  // RTI: status, $1234
    {0x01FE, 0x33}, {0x01FF, 0x12},                                  // RTS: $1233
    {0xFFFA, 0x00}, {0xFFFB, 0x40}, {0xFFFE, 0x00}, {0xFFFF, 0x30},  // NMI $4000, IRQ $3000
};

class BusCycleTest : public ::testing::TestWithParam<BusCase> {};

TEST_P(BusCycleTest, MakesTheChipsAccessInEachCycle) {
  const BusCase& c = GetParam();
  std::array<uint8_t, 0x10000> cells{};
  const Before& in = c.before;
  std::copy(c.code.begin(), c.code.end(), cells.begin() + in.at);
  for (const auto& [address, value] : kCells) cells[address] = value;
  std::string log;
  Exact6510<LoggingBus> cpu(LoggingBus{&cells, &log});
  cpu.state.PC = in.at;
  cpu.state.Xreg = in.x;
  cpu.state.Yreg = in.y;
  cpu.state.sp = in.sp;
  op::pullStatus(cpu.state, in.p);

  int cycles = 0;
  switch (in.start) {
    case Start::kStep:
      cycles = cpu.step().cycles;
      break;
    case Start::kIrq:
      cycles = cpu.irq();
      break;
    case Start::kNmi:
      cycles = cpu.nmi();
      break;
  }

  if (!log.empty()) log.pop_back();
  EXPECT_EQ(log, c.accesses);
  // One access in every cycle.
  EXPECT_EQ(cycles, std::count(log.begin(), log.end(), ' ') + 1) << "cycles";
  EXPECT_EQ(cpu.state.PC, c.pcAfter);
}

constexpr uint8_t kZ = 0x02;
constexpr uint8_t kN = 0x80;

// clang-format off: one case a line
INSTANTIATE_TEST_SUITE_P(
    Instructions, BusCycleTest,
    ::testing::Values(
        // Implied and accumulator: the byte after the opcode is read and dropped.
        BusCase{"NOP", {0xEA}, "R1000 R1001", 0x1001},
        BusCase{"ASL A", {0x0A}, "R1000 R1001", 0x1001},
        // The stack: a push writes in the third cycle, a pull reads the cell the pointer
        // stood on before it moves.
        BusCase{"PHA", {0x48}, "R1000 R1001 W01FD=00", 0x1001},
        BusCase{"PLA", {0x68}, "R1000 R1001 R01FD R01FE", 0x1001},
        BusCase{"PLP", {0x28}, "R1000 R1001 R01FD R01FE", 0x1001},
        // JSR reads the stack before it pushes its last byte's address, then fetches the
        // high byte.
        BusCase{"JSR", {0x20, 0x00, 0x20}, "R1000 R1001 R01FD W01FD=10 W01FC=02 R1002", 0x2000},
        // RTS reads the next byte and the stack, pulls, and reads the byte it returns after.
        BusCase{"RTS", {0x60}, "R1000 R1001 R01FD R01FE R01FF R1233", 0x1234},
        BusCase{"RTI", {0x40}, "R1000 R1001 R01FA R01FB R01FC R01FD", 0x1234, {.sp = 0xFA}},
        // BRK reads the byte after it, pushes the address after that and the status with B.
        BusCase{"BRK",
                {0x00, 0xEA},
                "R1000 R1001 W01FD=10 W01FC=02 W01FB=B0 RFFFE RFFFF",
                0x3000,
                {.p = 0x80}},
        // An interrupt reads the opcode at PC twice, then pushes PC and the status without B.
        BusCase{"IRQ",
                {0xEA},
                "R1000 R1000 W01FD=10 W01FC=00 W01FB=A2 RFFFE RFFFF",
                0x3000,
                {.p = kN | kZ, .start = Start::kIrq}},
        BusCase{"NMI",
                {0xEA},
                "R1000 R1000 W01FD=10 W01FC=00 W01FB=20 RFFFA RFFFB",
                0x4000,
                {.start = Start::kNmi}},
        // Indexed modes read the address with the index added to the low byte first: reads
        // only when that crosses a page, stores and read-modify-writes always.
        BusCase{"LDA abs,X", {0xBD, 0x00, 0x20}, "R1000 R1001 R1002 R2001", 0x1003, {.x = 1}},
        BusCase{"LDA abs,X across a page",
                {0xBD, 0xFF, 0x20},
                "R1000 R1001 R1002 R2000 R2100",
                0x1003,
                {.x = 1}},
        BusCase{
            "STA abs,X", {0x9D, 0x00, 0x20}, "R1000 R1001 R1002 R2001 W2001=00", 0x1003, {.x = 1}},
        BusCase{"STA abs,Y across a page",
                {0x99, 0xFF, 0x20},
                "R1000 R1001 R1002 R2000 W2100=00",
                0x1003,
                {.y = 1}},
        BusCase{"LDA (zp),Y across a page",
                {0xB1, 0x10},
                "R1000 R1001 R0010 R0011 R2000 R2100",
                0x1002,
                {.y = 1}},
        BusCase{
            "STA (zp),Y", {0x91, 0x10}, "R1000 R1001 R0010 R0011 R2000 W2100=00", 0x1002, {.y = 1}},
        BusCase{"LDA (zp,X) around page zero's end",
                {0xA1, 0xFE},
                "R1000 R1001 R00FE R00FF R0000 R2000",
                0x1002,
                {.x = 1}},
        BusCase{"LDA zp,X", {0xB5, 0xFF}, "R1000 R1001 R00FF R0000", 0x1002, {.x = 1}},
        // Read-modify-write stores the unchanged byte, then the result.
        BusCase{"INC abs", {0xEE, 0x10, 0x00}, "R1000 R1001 R1002 R0010 W0010=FF W0010=00", 0x1003},
        BusCase{"DEC abs,X",
                {0xDE, 0xFF, 0x00},
                "R1000 R1001 R1002 R0010 R0110 W0110=00 W0110=FF",
                0x1003,
                {.x = 0x11}},
        // Branches: not taken two reads; taken, the next opcode is read while the offset
        // is added; onto another page, the address before the carry as well.
        BusCase{"BNE not taken", {0xD0, 0x10}, "R1000 R1001", 0x1002, {.p = kZ}},
        BusCase{"BNE taken", {0xD0, 0x10}, "R1000 R1001 R1002", 0x1012},
        BusCase{"BNE taken onto the next page",
                {0xD0, 0x20},
                "R10F0 R10F1 R10F2 R1012",
                0x1112,
                {.at = 0x10F0}},
        // JMP (ind) takes the pointer's high byte from the same page.
        BusCase{"JMP (ind) at a page's end",
                {0x6C, 0xFF, 0x10},
                "R1000 R1001 R1002 R10FF R1000",
                0x6C00}));
// clang-format on

}  // namespace
}  // namespace tamo::test

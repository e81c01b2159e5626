// Status byte, stack and the flag, transfer-with-stack and no-operation instructions.
#include <gtest/gtest.h>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

// Opcodes under their mnemonics, so that the code lists in the table read like assembly.
constexpr uint8_t PHP = 0x08, PLP = 0x28, PHA = 0x48, PLA = 0x68, CLC = 0x18, SEC = 0x38,
                  CLI = 0x58, SEI = 0x78, CLD = 0xD8, CLV = 0xB8, SED = 0xF8, NOP = 0xEA,
                  TXS = 0x9A, TSX = 0xBA;

// A pushed status has bit 5 set: no flags give 20, and N with C gives 80 + 20 + 01 = A1. Pulling
// ignores that bit, so 20 clears every flag. A push writes at 0100 + sp and then lowers sp, while
// a pull raises sp first; with sp 00 a push writes 0100 and leaves FF, and with sp FF a pull reads
// 0100 and leaves 00. PLA and TSX set N and Z from the value, but PHA and TXS touch no flag. Rows
// with several steps give the total cycles, such as 4 + 2 + 4 for PHP SEC PLP.
const CpuCase kCases[] = {
    {.name = "PHP all clear pushes 20",
     .code = {PHP},
     .out = {.sp = 0xFE},
     .memoryOut = {{0x01FF, 0x20}},
     .cycles = 4},
    {.name = "PHP all set pushes FF",
     .code = {PHP},
     .in = {.p = kAllFlags},
     .out = {.sp = 0xFE},
     .memoryOut = {{0x01FF, 0xFF}},
     .cycles = 4},
    {.name = "PHP with sp 00 writes 0100 and wraps",
     .code = {PHP},
     .in = {.sp = 0x00, .p = kN | kC},
     .out = {.sp = 0xFF},
     .memoryOut = {{0x0100, 0xA1}},
     .cycles = 4},
    {.name = "PLP 00 clears every flag",
     .code = {PLP},
     .in = {.sp = 0xFE, .p = kAllFlags},
     .memoryIn = {{0x01FF, 0x00}},
     .out = {.sp = 0xFF, .p = 0},
     .cycles = 4},
    {.name = "PLP FF sets every flag",
     .code = {PLP},
     .in = {.sp = 0xFE},
     .memoryIn = {{0x01FF, 0xFF}},
     .out = {.sp = 0xFF, .p = kAllFlags},
     .cycles = 4},
    {.name = "PLP 20 clears every flag",
     .code = {PLP},
     .in = {.sp = 0xFE, .p = kAllFlags},
     .memoryIn = {{0x01FF, 0x20}},
     .out = {.sp = 0xFF, .p = 0},
     .cycles = 4},
    {.name = "PLP takes B from bit 4",
     .code = {PLP},
     .in = {.sp = 0xFE},
     .memoryIn = {{0x01FF, 0x10}},
     .out = {.sp = 0xFF, .p = kB},
     .cycles = 4},
    {.name = "PLP with sp FF reads 0100",
     .code = {PLP},
     .in = {.sp = 0xFF},
     .memoryIn = {{0x0100, 0x81}},
     .out = {.sp = 0x00, .p = kN | kC},
     .cycles = 4},
    {.name = "PHP SEC PLP restores a clear carry",
     .code = {PHP, SEC, PLP},
     .in = {.p = kN | kV | kZ},
     .cycles = 10,
     .steps = 3},
    {.name = "PHA with sp 00 writes 0100",
     .code = {PHA},
     .in = {.a = 0x5A, .sp = 0x00},
     .out = {.sp = 0xFF},
     .memoryOut = {{0x0100, 0x5A}},
     .cycles = 3},
    {.name = "PHA leaves flags alone for 00",
     .code = {PHA},
     .in = {.a = 0x00, .p = kN},
     .out = {.sp = 0xFE},
     .memoryOut = {{0x01FF, 0x00}},
     .cycles = 3},
    {.name = "PLA with sp FF reads 0100",
     .code = {PLA},
     .in = {.sp = 0xFF},
     .memoryIn = {{0x0100, 0x80}},
     .out = {.a = 0x80, .sp = 0x00, .p = kN},
     .cycles = 4},
    {.name = "PLA of 7F",
     .code = {PLA},
     .in = {.sp = 0xFE, .p = kN | kZ},
     .memoryIn = {{0x01FF, 0x7F}},
     .out = {.a = 0x7F, .sp = 0xFF, .p = 0},
     .cycles = 4},
    {.name = "PLA of 00",
     .code = {PLA},
     .in = {.a = 0x33, .sp = 0xFE, .p = kN | kC},
     .memoryIn = {{0x01FF, 0x00}},
     .out = {.a = 0x00, .sp = 0xFF, .p = kZ | kC},
     .cycles = 4},
    {.name = "PHA PLA keeps sp and adds 7",
     .code = {PHA, PLA},
     .in = {.a = 0x42, .sp = 0x80},
     .memoryOut = {{0x0180, 0x42}},
     .cycles = 7,
     .steps = 2},
    {.name = "CLC",
     .code = {CLC},
     .in = {.p = kAllFlags},
     .out = {.p = kAllFlags & ~kC},
     .cycles = 2},
    {.name = "SEC", .code = {SEC}, .out = {.p = kC}, .cycles = 2},
    {.name = "CLI",
     .code = {CLI},
     .in = {.p = kAllFlags},
     .out = {.p = kAllFlags & ~kI},
     .cycles = 2},
    {.name = "SEI", .code = {SEI}, .out = {.p = kI}, .cycles = 2},
    {.name = "CLD",
     .code = {CLD},
     .in = {.p = kAllFlags},
     .out = {.p = kAllFlags & ~kD},
     .cycles = 2},
    {.name = "CLV",
     .code = {CLV},
     .in = {.p = kAllFlags},
     .out = {.p = kAllFlags & ~kV},
     .cycles = 2},
    {.name = "SED sets only D", .code = {SED}, .in = {.a = 0x99}, .out = {.p = kD}, .cycles = 2},
    {.name = "SED keeps the other flags",
     .code = {SED},
     .in = {.p = kAllFlags & ~kD},
     .out = {.p = kAllFlags},
     .cycles = 2},
    {.name = "NOP adds no cycles", .code = {NOP}, .in = {.a = 1, .x = 2, .y = 3, .p = kC | kZ}},
    {.name = "TXS of 00 leaves Z and N",
     .code = {TXS},
     .in = {.x = 0x00, .p = kN},
     .out = {.sp = 0x00},
     .cycles = 2},
    {.name = "TXS of 80 leaves Z and N",
     .code = {TXS},
     .in = {.x = 0x80, .p = kZ},
     .out = {.sp = 0x80},
     .cycles = 2},
    {.name = "TSX of 00",
     .code = {TSX},
     .in = {.x = 0x55, .sp = 0x00, .p = kN},
     .out = {.x = 0x00, .p = kZ},
     .cycles = 2},
    {.name = "TSX of FF",
     .code = {TSX},
     .in = {.sp = 0xFF, .p = kZ},
     .out = {.x = 0xFF, .p = kN},
     .cycles = 2},
};

// Separate from the status tests below because these cases go through whole instructions, each row
// with its own registers, memory and cycle count.
class StackFlagsTest : public CpuCaseTest {};

TEST_P(StackFlagsTest, Executes) {
  runCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, StackFlagsTest, ::testing::ValuesIn(kCases), cpuCaseName);

// Calls the packing and unpacking routines directly, without an opcode or the stack, so a failure
// here points at the conversion and not at PHP or PLP.
class StatusByteTest : public MachineTest {};

TEST_F(StatusByteTest, PackstatusPutsEachFlagInItsBitAndBit5Always) {
  struct Case {
    uint8_t flags;
    uint8_t packed;
  };
  // The rows with a single flag show that none ends up in another's bit: N gives 80 + 20 = A0 and
  // C gives 01 + 20 = 21. The first two rows cover no flags and all seven.
  for (const Case& c :
       {Case{0, 0x20}, Case{kAllFlags, 0xFF}, Case{kN, 0xA0}, Case{kV, 0x60}, Case{kB, 0x30},
        Case{kD, 0x28}, Case{kI, 0x24}, Case{kZ, 0x22}, Case{kC, 0x21}}) {
    setFlags(m, c.flags);
    // The packed byte is left in m.cpustat, which is read on the next line.
    m.packstatus();
    EXPECT_EQ(m.cpustat, c.packed) << flagText(c.flags);
  }
}

TEST_F(StatusByteTest, UnpackstatusSetsSevenFlagsAndKeepsLogicalFlag) {
  for (const uint8_t status : {0x00, 0xFF, 0x20, 0xDF, 0x5A, 0xA5}) {
    m.unpackstatus(status);
    // The mask drops bit 5, which belongs to no flag. Comparing the texts makes a failure name the
    // flags instead of printing two numbers.
    EXPECT_EQ(flagText(flagsOf(m)), flagText(status & kAllFlags)) << int{status};
    // LogicalFlag has no bit in the status byte, so it must stay 1 even when a status of 0x00
    // clears all the others.
    EXPECT_EQ(m.LogicalFlag, 1);
    // Every flag byte holds exactly 0 or 1.
    for (const uint8_t flag : {m.Nflag, m.Vflag, m.Bflag, m.Dflag, m.Iflag, m.Zflag, m.Cflag}) {
      // Catches a flag stored as its raw status bit, such as 0x80 for N, instead of being reduced
      // to 1.
      EXPECT_LE(flag, 1);
    }
  }
}

}  // namespace
}  // namespace tamo::test

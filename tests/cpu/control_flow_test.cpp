// Branches, jumps, subroutines, RTI and BRK.
#include <gtest/gtest.h>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

const CpuCase kCases[] = {
    {.name = "BCS backward from C005 to C002",
     .code = {0xB0, 0xFB},
     .in = {.p = kC},
     .cycles = 2,
     .pcAfter = 0xC002,
     .at = 0xC005},
    {.name = "BCC backward from C005 to C002",
     .code = {0x90, 0xFB},
     .cycles = 2,
     .pcAfter = 0xC002,
     .at = 0xC005},
    {.name = "BNE forward past FFFF wraps to 0071",
     .code = {0xD0, 0x7F},
     .cycles = 2,
     .pcAfter = 0x0071,
     .at = 0xFFF0},
    {.name = "BEQ backward below 0000 wraps to FF92",
     .code = {0xF0, 0x80},
     .in = {.p = kZ},
     .cycles = 2,
     .pcAfter = 0xFF92,
     .at = 0x0010},

    {.name = "JMP abs", .code = {0x4C, 0x34, 0x12}, .cycles = 3, .pcAfter = 0x1234},
    {.name = "JMP abs with its operand across FFFF",
     .code = {0x4C, 0x34, 0x12},
     .cycles = 3,
     .pcAfter = 0x1234,
     .at = 0xFFFE},
    {.name = "JMP ind",
     .code = {0x6C, 0x40, 0x20},
     .memoryIn = {{0x2040, 0x78}, {0x2041, 0x56}},
     .cycles = 5,
     .pcAfter = 0x5678},
    {.name = "JMP ind through 00FF reads 0100",
     .code = {0x6C, 0xFF, 0x00},
     .memoryIn = {{0x00FF, 0x34}, {0x0100, 0x12}, {0x0000, 0x99}},
     .cycles = 5,
     .pcAfter = 0x1234},
    {.name = "JMP ind through 20FF reads 2100",
     .code = {0x6C, 0xFF, 0x20},
     .memoryIn = {{0x20FF, 0x00}, {0x2100, 0x30}, {0x2000, 0x99}},
     .cycles = 5,
     .pcAfter = 0x3000},
    {.name = "JMP ind through FFFF reads 0000",
     .code = {0x6C, 0xFF, 0xFF},
     .memoryIn = {{0xFFFF, 0x78}, {0x0000, 0x56}},
     .cycles = 5,
     .pcAfter = 0x5678},

    {.name = "JSR D000 pushes C002",
     .code = {0x20, 0x00, 0xD0},
     .out = {.sp = 0xFD},
     .memoryOut = {{0x01FF, 0xC0}, {0x01FE, 0x02}},
     .cycles = 6,
     .pcAfter = 0xD000},
    {.name = "JSR then RTS returns after the JSR",
     .code = {0x20, 0x40, 0x20},
     .memoryIn = {{0x2040, 0x60}},
     .cycles = 12,
     .steps = 2},
    {.name = "JSR with sp 00 wraps",
     .code = {0x20, 0x40, 0x20},
     .in = {.sp = 0x00},
     .out = {.sp = 0xFE},
     .memoryOut = {{0x0100, 0xC0}, {0x01FF, 0x02}},
     .cycles = 6,
     .pcAfter = 0x2040},
    {.name = "JSR at FFFD pushes FFFF",
     .code = {0x20, 0x00, 0xC0},
     .out = {.sp = 0xFD},
     .memoryOut = {{0x01FF, 0xFF}, {0x01FE, 0xFF}},
     .cycles = 6,
     .pcAfter = 0xC000,
     .at = 0xFFFD},
    {.name = "JSR keeps every flag",
     .code = {0x20, 0x40, 0x20},
     .in = {.p = kAllFlags},
     .out = {.sp = 0xFD},
     .cycles = 6,
     .pcAfter = 0x2040},
    {.name = "RTS with sp FE pulls 01FF and 0100",
     .code = {0x60},
     .in = {.sp = 0xFE},
     .memoryIn = {{0x01FF, 0x34}, {0x0100, 0x12}},
     .out = {.sp = 0x00},
     .cycles = 6,
     .pcAfter = 0x1235},
    {.name = "RTS with sp FF pulls 0100 and 0101",
     .code = {0x60},
     .in = {.sp = 0xFF},
     .memoryIn = {{0x0100, 0x34}, {0x0101, 0x12}},
     .out = {.sp = 0x01},
     .cycles = 6,
     .pcAfter = 0x1235},
    {.name = "RTS of FFFF goes to 0000",
     .code = {0x60},
     .in = {.sp = 0xFD},
     .memoryIn = {{0x01FE, 0xFF}, {0x01FF, 0xFF}},
     .out = {.sp = 0xFF},
     .cycles = 6,
     .pcAfter = 0x0000},

    {.name = "RTI with sp FD pulls 01FE 01FF 0100",
     .code = {0x40},
     .in = {.sp = 0xFD},
     .memoryIn = {{0x01FE, 0x00}, {0x01FF, 0x34}, {0x0100, 0x12}},
     .out = {.sp = 0x00, .p = 0},
     .cycles = 2,
     .pcAfter = 0x1234},
    {.name = "RTI of FF sets all but I",
     .code = {0x40},
     .in = {.sp = 0xFC},
     .memoryIn = {{0x01FD, 0xFF}, {0x01FE, 0xCD}, {0x01FF, 0xE5}},
     .out = {.sp = 0xFF, .p = kAllFlags & ~kI},
     .cycles = 2,
     .pcAfter = 0xE5CD},
    {.name = "RTI of 00 clears what the interrupt code set",
     .code = {0x40},
     .in = {.sp = 0xFC, .p = kAllFlags},
     .memoryIn = {{0x01FD, 0x00}, {0x01FE, 0x00}, {0x01FF, 0xC1}},
     .out = {.sp = 0xFF, .p = 0},
     .cycles = 2,
     .pcAfter = 0xC100},
    {.name = "RTI of 04 still clears I",
     .code = {0x40},
     .in = {.sp = 0xFC},
     .memoryIn = {{0x01FD, 0x04}, {0x01FE, 0x00}, {0x01FF, 0xC1}},
     .out = {.sp = 0xFF, .p = 0},
     .cycles = 2,
     .pcAfter = 0xC100},

    {.name = "BRK at C005",
     .code = {0x00},
     .in = {.sp = 0xFF, .p = kI},
     .memoryIn = {{0x01FF, 0x77}},
     .out = {.p = kI | kB},
     .memoryOut = {{0x01FF, 0x77}},
     .at = 0xC005,
     .messages = {"BRK instruction intercepted at C005"}},
    {.name = "BRK at 0800 drops leading zeros",
     .code = {0x00},
     .out = {.p = kB},
     .at = 0x0800,
     .messages = {"BRK instruction intercepted at 800"}},
    {.name = "BRK at 0000",
     .code = {0x00},
     .out = {.p = kB},
     .at = 0x0000,
     .messages = {"BRK instruction intercepted at 0"}},
    {.name = "BRK at FFFF steps to 0000",
     .code = {0x00},
     .out = {.p = kB},
     .at = 0xFFFF,
     .messages = {"BRK instruction intercepted at FFFF"}},

    {.name = "NOP at FFFF steps to 0000", .code = {0xEA}, .at = 0xFFFF},
    {.name = "LDA imm at FFFF reads its operand at 0000",
     .code = {0xA9, 0x5A},
     .out = {.a = 0x5A},
     .cycles = 2,
     .at = 0xFFFF},
};

// Adds nothing to the fixture; a class of its own gives this table a suite name. The unnamed
// namespace keeps kCases apart from the table of the same name in the stack tests.
class ControlFlowTest : public CpuCaseTest {};

TEST_P(ControlFlowTest, Executes) {
  runCase(GetParam());
}

// Each row becomes a separate test, so one failing row does not keep the rest from running.
INSTANTIATE_TEST_SUITE_P(Table, ControlFlowTest, ::testing::ValuesIn(kCases), cpuCaseName);

// The eight branches differ only in the flag they test and the value that takes them.
struct Branch {
  uint8_t opcode;
  const char* name;
  // A mask in status-byte layout, since runBranch sets and clears it with bit operations.
  uint8_t flag;
  // The flag value that takes the branch: false for BCC, which branches on a clear carry, true for
  // BCS.
  bool takenWhenSet;
};

// Shows the mnemonic in test output instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Branch& b) {
  return out << b.name;
}

class BranchTest : public MachineTestWithParam<Branch> {
 protected:
  // Runs the branch at $C040 with `displacement`, the tested flag making it taken or not, and
  // every other flag in the state `others`.
  void runBranch(uint8_t displacement, bool taken, uint8_t others) {
    const Branch& b = GetParam();
    runFrom(0xC040, {b.opcode, displacement});
    // The flag must be set exactly when the wanted outcome and the taking value agree. For BCC,
    // taken gives true == false, so carry is cleared; not taken gives false == false, so carry is
    // set.
    const bool set = taken == b.takenWhenSet;
    // The tested flag overrides its state in `others`. BNE taken with all flags on therefore runs
    // with everything but Z set.
    const uint8_t flags = static_cast<uint8_t>(set ? (others | b.flag) : (others & ~b.flag));
    setFlags(m, flags);
    // Zeroed here so that the callers read the cost of this one instruction.
    m.cycles = 0;
    // A failure here ends only this helper. The calling test carries on with its own checks of PC
    // and cycles, so those may fail as well.
    ASSERT_TRUE(m.step());
    EXPECT_EQ(flagsOf(m), flags) << "a branch changes no flag";
  }
};

TEST_P(BranchTest, TakenLandsRelativeToTheNextInstructionAndAddsTwo) {
  struct Case {
    uint8_t displacement;
    int32_t target;
  };
  // The base is $C042, the address after the two-byte branch. 0xFE is -2 and lands on the branch
  // itself, 0x80 is the farthest backward at $BFC2 and 0x7F the farthest forward at $C0C1. The
  // cost stays at two cycles even where the target is in another page.
  for (const Case& c : {Case{0x00, 0xC042}, Case{0xFE, 0xC040}, Case{0x80, 0xC042 - 128},
                        Case{0x7F, 0xC040 + 129}, Case{0xFB, 0xC03D}, Case{0x01, 0xC043}}) {
    // Running with the other flags all clear and then all set shows that only the tested flag
    // decides. Both elements must be uint8_t, or the braced list has no single type for the loop.
    for (const uint8_t others : {uint8_t{0}, kAllFlags}) {
      SCOPED_TRACE(testing::Message() << "displacement " << int{c.displacement});
      runBranch(c.displacement, true, others);
      EXPECT_EQ(m.PC, c.target);
      EXPECT_EQ(m.cycles, 2);
    }
  }
}

TEST_P(BranchTest, NotTakenStepsOverItAndAddsNothing) {
  for (const uint8_t others : {uint8_t{0}, kAllFlags}) {
    // If the branch were taken by mistake, PC would be $C052, well clear of the expected $C042.
    runBranch(0x10, false, others);
    EXPECT_EQ(m.PC, 0xC042);
    EXPECT_EQ(m.cycles, 0);
  }
}

// The opcodes come in pairs on one flag, where adding 0x20 turns "taken when clear" into "taken
// when set": 0x90 is BCC and 0xB0 is BCS. A row with the wrong polarity would fail both tests.
INSTANTIATE_TEST_SUITE_P(
    EveryBranch, BranchTest,
    ::testing::Values(Branch{0x10, "BPL", kN, false}, Branch{0x30, "BMI", kN, true},
                      Branch{0x50, "BVC", kV, false}, Branch{0x70, "BVS", kV, true},
                      Branch{0x90, "BCC", kC, false}, Branch{0xB0, "BCS", kC, true},
                      Branch{0xD0, "BNE", kZ, false}, Branch{0xF0, "BEQ", kZ, true}),
    [](const ::testing::TestParamInfo<Branch>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tamo::test

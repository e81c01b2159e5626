// Length, cycle count and untouched flags of every instruction that moves PC straight on.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/support/cpu_case.h"
#include "tests/support/opcode_reference.h"

namespace tamo::test {
namespace {

// Branches, jumps and the like are left out because PC after them is not simply the start plus the
// length, which is what the test below expects.
std::vector<OpcodeFacts> straightOpcodes() {
  std::vector<OpcodeFacts> list;
  for (const OpcodeFacts& facts : kDispatchOrder) {
    if (facts.flow == Flow::kStraight) list.push_back(facts);
  }
  return list;
}

std::string shapeName(const ::testing::TestParamInfo<OpcodeFacts>& info) {
  return testName(opcodeName(info.param));
}

using OpcodeShapeTest = MachineTestWithParam<OpcodeFacts>;

TEST_P(OpcodeShapeTest, AdvancesByItsLengthAndAddsItsCycles) {
  const OpcodeFacts& facts = GetParam();
  // Two runs are needed: a flag wrongly cleared shows only if it was set before, and one wrongly
  // set only if it was clear.
  for (const uint8_t flags_before : {uint8_t{0}, kAllFlags}) {
    SCOPED_TRACE(flagText(flags_before));
    runFrom(withPlainOperands(facts));
    setFlags(m, flags_before);
    m.cycles = 0;

    ASSERT_TRUE(m.step());

    EXPECT_EQ(m.PC, kCodeAt + facts.bytes);
    EXPECT_EQ(m.cycles, facts.cycles);
    // Bits the instruction may change are masked out on both sides, leaving only those it must
    // preserve.
    EXPECT_EQ(flagsOf(m) & ~facts.affects, flags_before & ~facts.affects)
        << "flags it must not touch: " << flagText(flagsOf(m));
    EXPECT_EQ(m.LogicalFlag, 1);
    EXPECT_TRUE(toolkit.messages.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStraightOpcode, OpcodeShapeTest,
                         ::testing::ValuesIn(straightOpcodes()), shapeName);

TEST(OpcodeReference, HoldsEveryDocumentedOpcodeOnce) {
  std::array<int, 256> seen{};
  for (const OpcodeFacts& facts : kDispatchOrder) ++seen[facts.opcode];
  int distinct = 0;
  for (int count : seen) {
    // With every count at most 1, the sum below equals the number of different opcodes; a
    // duplicate could otherwise hide a gap.
    EXPECT_LE(count, 1);
    distinct += count;
  }
  EXPECT_EQ(distinct, 151);
}

class NoHandlerTest : public MachineTestWithParam<uint8_t> {};

TEST_P(NoHandlerTest, StepRunsNothing) {
  // Two operand bytes follow so that a wrongly decoded instruction has something to consume and
  // moves PC.
  runFrom({GetParam(), 0x40, 0x20});
  m.cycles = 0;
  EXPECT_FALSE(m.step());
  EXPECT_EQ(m.PC, kCodeAt);
  EXPECT_EQ(m.cycles, 0);
}

INSTANTIATE_TEST_SUITE_P(Undocumented, NoHandlerTest,
                         ::testing::Values(0x02, 0x03, 0x1A, 0x80, 0x9C, 0xAB, 0xFF));

}  // namespace
}  // namespace tamo::test

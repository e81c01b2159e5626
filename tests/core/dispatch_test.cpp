// Which instructions one pass of the run loop executes: the dispatch positions decide.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cpu_case.h"
#include "tests/support/opcode_reference.h"

namespace tamo::test {
namespace {

// Checks which instructions one runPass executes and what halts or ends the run. A pass goes
// through the dispatch positions once, upwards, and runs an opcode if PC points at it when its
// position comes up; code with rising positions runs on within the pass, while a lower or equal
// position waits for the next. Pairs of neighbouring opcodes test this in both directions, and
// short programs check cycles, timer ticks, jumps and messages. Opcodes without a handler then
// lead through the halt to the reset key.
struct Neighbours {
  OpcodeFacts earlier;
  OpcodeFacts later;
};

// gtest prints a failing parameter through this operator, found because it shares the namespace of
// Neighbours; without it the output would be raw bytes.
std::ostream& operator<<(std::ostream& out, const Neighbours& n) {
  return out << n.earlier << " then " << n.later;
}

// Each instruction that moves PC straight on, paired with the next such one in dispatch order.
std::vector<Neighbours> neighbouringStraightOpcodes() {
  std::vector<Neighbours> pairs;
  // Points into kDispatchOrder, since the loop takes its elements by reference; a loop by value
  // would leave it dangling.
  const OpcodeFacts* previous = nullptr;
  for (const OpcodeFacts& facts : kDispatchOrder) {
    // Other opcodes are passed over because both order tests expect PC to end at the start plus
    // the lengths. previous keeps its value, so the straight opcodes on either side of a jump
    // still form a pair.
    if (facts.flow != Flow::kStraight) continue;
    if (previous) pairs.push_back({*previous, facts});
    previous = &facts;
  }
  return pairs;
}

class DispatchOrderTest : public MachineTestWithParam<Neighbours> {};

TEST_P(DispatchOrderTest, LaterPositionRunsInTheSamePass) {
  const auto& [earlier, later] = GetParam();
  std::vector<uint8_t> code = withPlainOperands(earlier);
  const std::vector<uint8_t> second = withPlainOperands(later);
  code.insert(code.end(), second.begin(), second.end());
  runFrom(code);

  m.runPass();

  EXPECT_EQ(m.PC, kCodeAt + earlier.bytes + later.bytes);
}

// With the code reversed, the first pass is already beyond the earlier position when PC reaches
// that opcode, so PC stops after one instruction.
TEST_P(DispatchOrderTest, EarlierPositionWaitsForTheNextPass) {
  const auto& [earlier, later] = GetParam();
  std::vector<uint8_t> code = withPlainOperands(later);
  const std::vector<uint8_t> second = withPlainOperands(earlier);
  code.insert(code.end(), second.begin(), second.end());
  runFrom(code);

  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + later.bytes);
  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + later.bytes + earlier.bytes);
}

INSTANTIATE_TEST_SUITE_P(AllPositions, DispatchOrderTest,
                         ::testing::ValuesIn(neighbouringStraightOpcodes()),
                         [](const ::testing::TestParamInfo<Neighbours>& info) {
                           // Both names are needed: an opcode inside the order is in two pairs,
                           // once as the later and once as the earlier, and gtest wants unique
                           // names.
                           return testName(opcodeName(info.param.earlier) + "_then_" +
                                           opcodeName(info.param.later));
                         });

class DispatchTest : public MachineTest {
 protected:
  void setTimerA(uint8_t low, uint8_t high) {
    m.mem[cell::kTimerA] = low;
    m.mem[cell::kTimerA + 1] = high;
  }
  int timerA() const { return m.mem[cell::kTimerA] | m.mem[cell::kTimerA + 1] << 8; }
};

TEST_F(DispatchTest, LdaImmediateThenStaAbsoluteRunInOnePassWithOneTick) {
  runFrom({0xA9, 0x05, 0x8D, 0x00, 0x20});
  setTimerA(0x10, 0x00);

  m.runPass();

  EXPECT_EQ(m.PC, kCodeAt + 5);
  EXPECT_EQ(m.mem[0x2000], 0x05);
  // LDA # takes 2 cycles and STA absolute 4; the timer still drops by just 1, as the tick belongs
  // to the pass.
  EXPECT_EQ(m.cycles, 6);
  EXPECT_EQ(timerA(), 0x000F);
}

TEST_F(DispatchTest, StaAbsoluteThenLdaImmediateTakeTwoPassesWithOneTickEach) {
  runFrom({0x8D, 0x00, 0x20, 0xA9, 0x05});
  setTimerA(0x10, 0x00);
  m.Accumulator = 0x77;

  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + 3);
  EXPECT_EQ(m.Accumulator, 0x77);
  EXPECT_EQ(timerA(), 0x000F);

  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + 5);
  EXPECT_EQ(m.Accumulator, 0x05);
  EXPECT_EQ(m.mem[0x2000], 0x77);
  EXPECT_EQ(timerA(), 0x000E);
}

TEST_F(DispatchTest, ARunOfOneOpcodeExecutesOneInstructionPerPass) {
  for (const uint8_t opcode : {0xB8 /* CLV */, 0xEA /* NOP */, 0xF8 /* SED */, 0xE8 /* INX */}) {
    SCOPED_TRACE(int{opcode});
    runFrom(std::vector<uint8_t>(8, opcode));
    // Once an opcode has run, its position is behind the pass and the next copy waits, so 5 passes
    // use 5 of the 8 bytes.
    runPasses(5);
    EXPECT_EQ(m.PC, kCodeAt + 5);
  }
}

TEST_F(DispatchTest, ARunOfClvAdvancesTheRasterLineEvery20Passes) {
  runFrom(std::vector<uint8_t>(100, 0xB8));

  runPasses(19);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  EXPECT_EQ(m.cycles, 38);

  // The 20th CLV takes the count from 38 to 40 and the line moves on. The count restarts at 0, so
  // the next line needs 20 passes again.
  m.runPass();
  EXPECT_EQ(m.mem[cell::kRasterLine], 1);
  EXPECT_EQ(m.cycles, 0) << "the surplus cycle is dropped";

  runPasses(20);
  EXPECT_EQ(m.mem[cell::kRasterLine], 2);
  EXPECT_EQ(m.PC, kCodeAt + 40);
}

TEST_F(DispatchTest, NopAdvancesNoTime) {
  runFrom(std::vector<uint8_t>(300, 0xEA));
  runPasses(300);
  EXPECT_EQ(m.PC, kCodeAt + 300);
  EXPECT_EQ(m.cycles, 0);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
}

TEST_F(DispatchTest, BrkRunsOnIntoALaterPositionInTheSamePass) {
  runFrom({0x00, 0xA9, 0x01});
  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + 3);
  EXPECT_EQ(m.Accumulator, 0x01);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"BRK instruction intercepted at C000"});
}

TEST_F(DispatchTest, BranchNotTakenRunsOnIntoALaterPosition) {
  runFrom({0xB0, 0x10, 0xA9, 0x01});  // BCS at 42, LDA # at 63
  m.Cflag = 0;
  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + 4);
}

TEST_F(DispatchTest, JumpTargetRunsInTheSamePassOnlyWhenItsPositionIsLater) {
  runFrom({0x4C, 0x00, 0x21});  // JMP at 24
  m.mem[0x2100] = 0xA9;         // LDA # at 63
  m.mem[0x2101] = 0x01;
  m.runPass();
  EXPECT_EQ(m.PC, 0x2102);

  runFrom({0x4C, 0x00, 0x21});
  m.mem[0x2100] = 0x09;  // ORA # at 6
  m.runPass();
  EXPECT_EQ(m.PC, 0x2100);
  m.runPass();
  EXPECT_EQ(m.PC, 0x2102);
}

TEST_F(DispatchTest, OpcodesOffTheOriginalTableAreCounted) {
  runFrom({0x19, 0x40, 0x20,  // ORA abs,Y at 116
           0xA9, 0x01,        // LDA # at 63: next pass
           0xF8,              // SED at 149: same pass
           0xEA});            // NOP
  // Pass one runs ORA, pass two LDA and SED, pass three NOP; ORA and SED make the count of 2.
  runPasses(3);
  EXPECT_EQ(m.PC, kCodeAt + 7);
  EXPECT_EQ(m.offTableInstructions, 2u);
  EXPECT_EQ(m.Dflag, 1);
}

// $01 is an ordinary instruction: nothing but closing the window ends the run.
TEST_F(DispatchTest, Opcode01RunsAsOraAndNeverEndsTheRun) {
  runFrom({0x01, 0x10,          // ORA ($10,X) at 4
           0x11, 0x12,          // ORA ($12),Y at 5: same pass
           0x4C, 0x00, 0xC0});  // JMP $C000 at 24: same pass
  // With X and Y at 0 the pointers at $10 and $12 lead to $3000 and $3001, so A becomes 0x01 |
  // 0x02 = 0x03, and 6 + 5 + 3 cycles give 14.
  m.mem[0x10] = 0x00;
  m.mem[0x11] = 0x30;
  m.mem[0x12] = 0x01;
  m.mem[0x13] = 0x30;
  m.mem[0x3000] = 0x01;
  m.mem[0x3001] = 0x02;
  m.Iflag = 1;
  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt) << "JMP at 24 follows in the same pass";
  EXPECT_EQ(m.Accumulator, 0x03);
  EXPECT_EQ(m.cycles, 14);

  m.runFrames(5);
  EXPECT_EQ(m.frameEnds, 5u);
  EXPECT_EQ(toolkit.endProgramCalls, 0);
  EXPECT_EQ(m.runState, RunState::kRunning);
}

TEST_F(DispatchTest, CpuloopReturnsOnceTheMachineIsEnded) {
  // The JMP at $C002 jumps to itself, so the loop goes on until the event callback calls end().
  runFrom({0xE8, 0xE8, 0x4C, 0x02, 0xC0});
  toolkit.onEvents = [&] { m.end(); };  // the window closed during the first frame
  m.cpuloop();
  EXPECT_EQ(m.Xreg, 2);
  EXPECT_EQ(m.frameEnds, 1u);
  EXPECT_EQ(m.runState, RunState::kEnded);
}

class UnimplementedOpcodeTest : public MachineTestWithParam<uint8_t> {};

TEST_P(UnimplementedOpcodeTest, ShowsOneMessageAndHalts) {
  static const char* const kHex = "0123456789ABCDEF";
  const uint8_t opcode = GetParam();
  runFrom({0xA9, 0x01, opcode, 0xA9, 0x02});

  runPasses(5);

  // The opcode stands behind a 2-byte LDA, hence $C002; its digits come from the high and the low
  // nibble, 0x9E giving 9E.
  const std::string expected =
      std::string("Unimplemented opcode $") + kHex[opcode >> 4] + kHex[opcode & 0xF] + " at $C002";
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{expected});
  EXPECT_EQ(m.runState, RunState::kHalted);
  EXPECT_EQ(m.PC, kCodeAt + 2);
  EXPECT_EQ(m.Accumulator, 0x01);
}

TEST_P(UnimplementedOpcodeTest, HaltedMachineRunsNothingUntilTheResetKey) {
  runFrom({GetParam(), 0xEA});
  runPasses(2);
  ASSERT_EQ(m.runState, RunState::kHalted);

  m.mem[kCodeAt] = 0xE8;  // INX: would run on a machine that was not halted
  runPasses(3);
  EXPECT_EQ(m.PC, kCodeAt);
  EXPECT_EQ(m.Xreg, 0);
  EXPECT_EQ(toolkit.messages.size(), 1u);

  placeCode(m, cell::kReset, {0xE8});  // INX at the reset entry
  m.keyPress(kResetKey);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.PC, cell::kReset);
  m.runPass();
  EXPECT_EQ(m.PC, cell::kReset + 1);
  EXPECT_EQ(m.Xreg, 1);
}

TEST_P(UnimplementedOpcodeTest, RunFramesReturnsWhenHalted) {
  runFrom({GetParam()});
  // The halt comes before the first frame end, so the call must return without the 3 frames it was
  // asked for.
  m.runFrames(3, 1000000);
  EXPECT_EQ(m.runState, RunState::kHalted);
  EXPECT_EQ(m.frameEnds, 0u);
}

INSTANTIATE_TEST_SUITE_P(Undocumented, UnimplementedOpcodeTest,
                         ::testing::Values(0x02, 0x03, 0x0B, 0x1A, 0x80, 0x9E, 0xAB, 0xFF));

TEST_F(DispatchTest, HaltedLoopAnswersEventsAndTheResetKeyStartsAgain) {
  runFrom({0x02});
  // The reset entry is $FCE2, so after the 1-byte INX the JMP stands at $FCE3, its own target.
  placeCode(m, cell::kReset, {0xE8, 0x4C, 0xE3, 0xFC});  // INX, then JMP to itself
  int handled = 0;
  toolkit.onEvents = [&] {
    if (++handled == 1) m.keyPress(kResetKey);
    if (handled == 2) m.end();    // the window closed at the first frame end
    if (handled > 1000) m.end();  // keeps a faulty loop from hanging the test
  };

  m.cpuloop();

  // One call came while the machine was halted and one at the frame end, which is why frameEnds is
  // just 1.
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(m.Xreg, 1);
  EXPECT_EQ(m.frameEnds, 1u);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Unimplemented opcode $02 at $C000"});
}

}  // namespace
}  // namespace tamo::test

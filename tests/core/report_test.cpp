// Messages raised from inside an instruction are shown before the next instruction runs, and
// the run goes on from the state the box's handlers leave: a reset or a closed window is
// never overtaken by what the pass held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

// The reset code the reset key leads to: LDX #$05 (position 58), then JMP to itself.
const std::vector<uint8_t> kResetCode = {0xA2, 0x05, 0x4C, 0xE4, 0xFC};

struct ReportCase {
  std::string name;
  std::vector<uint8_t> code;  // at $C000; after the reporting instruction, LDA #$01 and more
  uint8_t x = 0;
  std::string message;
  int32_t pcDuringBox;  // where PC stands in the record while the box is up
};

std::ostream& operator<<(std::ostream& out, const ReportCase& c) {
  return out << c.name;
}

const ReportCase kCases[] = {
    // BRK (position 1) and LDA # (63) normally run in one pass.
    {"BRK", {0x00, 0xA9, 0x01}, 0, "BRK instruction intercepted at C000", 0xC001},
    // LDA $FFF0,X (55) past $FFFF, then LDA # (63).
    {"MemoryLimit", {0xBD, 0xF0, 0xFF, 0xA9, 0x01}, 0x20, "memory limit breached", 0xC003},
    {"UnimplementedOpcode", {0x02, 0xA9, 0x01}, 0, "Unimplemented opcode $02 at $C000", 0xC000},
};

class ReportTest : public MachineTestWithParam<ReportCase> {
 protected:
  void SetUp() override {
    const ReportCase& c = GetParam();
    runFrom(c.code);
    placeCode(m, cell::kReset, kResetCode);
    m.Xreg = c.x;
    m.mem[cell::kTimerA] = 0x10;
    m.mem[cell::kTimerA + 1] = 0x00;
  }
};

TEST_P(ReportTest, AResetInTheBoxTakesEffectBeforeTheNextInstruction) {
  const ReportCase& c = GetParam();
  toolkit.onMessage = [&] {
    EXPECT_EQ(m.PC, c.pcDuringBox) << "the record holds the pass's state";
    m.keyPress(kResetKey);
  };

  m.runPass();
  if (m.PC != 0xFCE4) m.runPass();  // the reset code may wait for the next pass

  EXPECT_EQ(toolkit.messages, std::vector<std::string>{c.message});
  EXPECT_EQ(m.Accumulator, 0x00) << "the instruction after the report ran";
  EXPECT_EQ(m.Xreg, 0x05) << "the reset code did not run";
  EXPECT_EQ(m.PC, 0xFCE4);
  EXPECT_EQ(m.Bflag, 0) << "the reset comes after BRK's flag";
  EXPECT_EQ(m.runState, RunState::kRunning);
}

TEST_P(ReportTest, AWindowClosedInTheBoxRunsNothingMore) {
  const ReportCase& c = GetParam();
  toolkit.onMessage = [&] { m.end(); };
  const uint64_t instructionsBefore = m.instructions;

  m.runFrames(5);

  EXPECT_EQ(toolkit.messages, std::vector<std::string>{c.message});
  EXPECT_EQ(m.Accumulator, 0x00) << "the instruction after the report ran";
  EXPECT_EQ(m.PC, c.pcDuringBox);
  EXPECT_EQ(m.instructions - instructionsBefore, c.name == "UnimplementedOpcode" ? 0u : 1u);
  EXPECT_EQ(m.mem[cell::kTimerA], 0x10) << "the pass went on to the CIA tick";
  EXPECT_EQ(m.runState, RunState::kEnded);
}

// With nothing happening in the box, the pass goes on exactly as before.
TEST_P(ReportTest, AnAnsweredBoxLetsThePassGoOn) {
  const ReportCase& c = GetParam();
  m.runPass();
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{c.message});
  if (c.name == "UnimplementedOpcode") {
    EXPECT_EQ(m.runState, RunState::kHalted);
    EXPECT_EQ(m.PC, kCodeAt);
  } else {
    EXPECT_EQ(m.Accumulator, 0x01) << "LDA # follows in the same pass";
    EXPECT_EQ(m.PC, c.pcDuringBox + 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReportCase>& info) {
                           return info.param.name;
                         });

// Only BRK offers Stop; chosen, the machine halts before the next instruction and the reset
// key starts it again.
TEST_F(MachineTest, StopChosenInTheBrkBoxHaltsUntilTheReset) {
  runFrom({0x00, 0xA9, 0x01, 0x00, 0x00});  // BRK, LDA #$01 (same pass), BRK
  placeCode(m, cell::kReset, kResetCode);
  toolkit.answerStop = true;
  m.runFrames(3);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"BRK instruction intercepted at C000"});
  EXPECT_EQ(toolkit.stopOffers, 1);
  EXPECT_EQ(m.runState, RunState::kHalted);
  EXPECT_EQ(m.Accumulator, 0x00) << "nothing ran after the box";
  EXPECT_EQ(m.PC, kCodeAt + 1);

  m.pressKey({C64Key::Kind::kReset, kResetKey});
  m.runPass();
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.Xreg, 0x05) << "the reset code ran";
}

TEST_F(MachineTest, OnlyBrkOffersStop) {
  runFrom({0xBD, 0xF0, 0xFF, 0x02});  // LDA $FFF0,X past $FFFF, then no handler
  m.Xreg = 0x20;
  toolkit.answerStop = true;
  m.runPass();
  m.runPass();
  EXPECT_EQ(toolkit.messages, (std::vector<std::string>{"memory limit breached",
                                                        "Unimplemented opcode $02 at $C003"}));
  EXPECT_EQ(toolkit.stopOffers, 0);
}

// Two reports in one pass come in order, each before the instruction after it.
TEST_F(MachineTest, TwoReportsInOnePassAreShownInOrder) {
  runFrom({0x00, 0xBD, 0xF0, 0xFF, 0xA9, 0x01});  // BRK (1), LDA abs,X (55), LDA # (63)
  m.Xreg = 0x20;
  std::vector<uint8_t> accumulatorInBox;
  toolkit.onMessage = [&] { accumulatorInBox.push_back(m.Accumulator); };
  m.Accumulator = 0x77;
  m.mem[0x0010] = 0x33;

  m.runPass();

  EXPECT_EQ(toolkit.messages, (std::vector<std::string>{"BRK instruction intercepted at C000",
                                                        "memory limit breached"}));
  EXPECT_EQ(accumulatorInBox, (std::vector<uint8_t>{0x77, 0x33}));
  EXPECT_EQ(m.Accumulator, 0x01);
  EXPECT_EQ(m.PC, kCodeAt + 6);
}

}  // namespace
}  // namespace tamo::test

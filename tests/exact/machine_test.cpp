// The exact processor inside the designed machine (passes, CIA ticks, lines, frame interrupt,
// read-only ROM areas, the jam), bare processor mode and the test-exit cell.
#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"

namespace tamo::test {
namespace {

class ExactMachineTest : public MachineTest {
 protected:
  ExactMachineTest() { m.processor = Processor::kExact; }

  uint16_t timerA() const { return m.mem[cell::kTimerA] | m.mem[cell::kTimerA + 1] << 8; }
};

// A pass groups instructions as the table processor's passes do: LDA # then STA abs run in
// one pass, the reverse order in two; the CIA counters tick once per pass.
TEST_F(ExactMachineTest, PassesGroupInstructionsAsTheTableProcessorDoes) {
  struct PassCase {
    const char* name;
    std::vector<uint8_t> code;
    uint64_t instructionsInFirstPass;
  };
  for (const PassCase& c : {PassCase{"LDA then STA", {0xA9, 0x01, 0x8D, 0x00, 0x20}, 2},
                            PassCase{"STA then LDA", {0x8D, 0x00, 0x20, 0xA9, 0x01}, 1},
                            PassCase{"LAX then LDA", {0xA7, 0x40, 0xA9, 0x01, 0xEA}, 2},
                            PassCase{"LDA then LAX", {0xA9, 0x01, 0xA7, 0x40}, 1}}) {
    SCOPED_TRACE(c.name);
    runFrom(c.code);
    m.cycles = 0;
    const uint64_t before = m.instructions;
    const uint16_t timer = timerA();
    runPasses(1);
    EXPECT_EQ(m.instructions - before, c.instructionsInFirstPass);
    EXPECT_EQ(timerA(), static_cast<uint16_t>(timer - 1));
  }
}

TEST_F(ExactMachineTest, LinesCountTheChipsCycles) {
  // NOP takes 2 cycles on the chip (none on the table processor): 20 passes make a line.
  runFrom(std::vector<uint8_t>(64, 0xEA));
  m.cycles = 0;
  m.mem[cell::kRasterLine] = 5;
  runPasses(19);
  EXPECT_EQ(m.mem[cell::kRasterLine], 5);
  EXPECT_EQ(m.cycles, 38);
  runPasses(1);
  EXPECT_EQ(m.mem[cell::kRasterLine], 6);
  EXPECT_EQ(m.cycles, 0);
}

// It comes at the frame end as for the table processor, but is entered as the chip enters an
// interrupt: the status goes with bit 4 clear, whatever the B flag holds, and I is set.
TEST_F(ExactMachineTest, TheFrameInterruptStillComes) {
  runFrom({0x4C, 0x00, 0xC0});  // JMP $C000
  m.Iflag = 0;
  m.Bflag = 1;
  m.Cflag = 1;
  m.sp = 0xFF;
  const uint64_t frames = m.frameEnds;
  m.runFrames(1);
  EXPECT_EQ(m.frameEnds, frames + 1);
  EXPECT_EQ(m.PC, cell::kFrameInterrupt);
  EXPECT_EQ(m.mem[0x01FF], 0xC0);
  EXPECT_EQ(m.mem[0x01FE], 0x00);
  EXPECT_EQ(m.mem[0x01FD], 0x21);
  EXPECT_EQ(m.sp, 0xFC);
  EXPECT_EQ(m.Iflag, 1);
}

// A switch of processor in the frame end's events (as the menu makes it) takes effect from the
// next pass, in the same run: the table processor halts on LAX, the exact one runs it.
TEST_F(ExactMachineTest, SwitchingInTheFrameEndsEventsTakesEffectAtOnce) {
  m.processor = Processor::kTable;
  runFrom({0xA9, 0x01, 0x4C, 0x00, 0xC0});  // LDA #$01, JMP $C000
  m.Iflag = 1;
  const uint64_t frames = m.frameEnds;
  toolkit.onEvents = [this] {
    m.processor = m.processor == Processor::kTable ? Processor::kExact : Processor::kTable;
    m.mem[kCodeAt] = 0xA7;  // LAX $01 in place of LDA #$01
  };
  m.runFrames(1);
  EXPECT_EQ(m.processor, Processor::kExact);
  const uint64_t before = m.instructions;
  toolkit.onEvents = nullptr;
  m.runFrames(2);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_TRUE(toolkit.messages.empty());
  EXPECT_GT(m.instructions, before);
  EXPECT_EQ(m.frameEnds, frames + 3);
}

// In debug mode the switch can come from the events pumped before a pass: that pass already
// runs on the new processor, and the debugger is refreshed once per pass all the same.
TEST_F(ExactMachineTest, SwitchingBeforeADebugPassRefreshesOnce) {
  m.processor = Processor::kTable;
  m.deb = kTrue;
  runFrom({0xA7, 0x01, 0x4C, 0x00, 0xC0});  // LAX $01, JMP $C000: only the exact one has LAX
  toolkit.onEvents = [this] { m.processor = Processor::kExact; };
  const int refreshes = toolkit.debuggerRefreshes;
  const uint64_t instructions = m.instructions;
  runPasses(4);
  EXPECT_EQ(toolkit.debuggerRefreshes, refreshes + 4);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_TRUE(toolkit.messages.empty());
  EXPECT_EQ(m.instructions, instructions + 8);  // LAX then JMP in every pass
  EXPECT_EQ(m.PC, kCodeAt);
}

// Machine::step, which tools and the drive's calls into the ROM use, runs the chosen
// processor: an undocumented opcode and the chip's cycles.
TEST_F(ExactMachineTest, StepRunsTheExactProcessor) {
  m.mem[0x40] = 0x81;
  runFrom({0xA7, 0x40, 0x02});  // LAX $40, JAM
  m.cycles = 0;
  EXPECT_TRUE(m.step());
  EXPECT_EQ(m.Accumulator, 0x81);
  EXPECT_EQ(m.Xreg, 0x81);
  EXPECT_EQ(m.cycles, 3);
  EXPECT_EQ(m.PC, kCodeAt + 2);
  EXPECT_FALSE(m.step());
  EXPECT_EQ(m.runState, RunState::kHalted);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Processor jammed by $02 at $C002"});
}

TEST_F(ExactMachineTest, RomAreasKeepTheirImages) {
  runFrom({0xA9, 0x55, 0x8D, 0x00, 0xE0, 0x8D, 0x00, 0xA0, 0xEE, 0x01, 0xE0, 0x8D, 0x00, 0xC8});
  runPasses(3);
  EXPECT_EQ(m.PC, kCodeAt + 14);
  EXPECT_EQ(m.mem[0xE000], 0x00);
  EXPECT_EQ(m.mem[0xA000], 0x00);
  EXPECT_EQ(m.mem[0xE001], 0x00);
  EXPECT_EQ(m.mem[0xC800], 0x55);
}

TEST_F(ExactMachineTest, JamHaltsWithOneMessageAndTheResetKeyRestarts) {
  runFrom({0xEA, 0x12});
  runPasses(3);
  EXPECT_EQ(m.runState, RunState::kHalted);
  EXPECT_EQ(m.PC, kCodeAt + 1);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Processor jammed by $12 at $C001"});
  runPasses(3);
  EXPECT_EQ(toolkit.messages.size(), 1u);
  m.keyPress(kResetKey);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.PC, cell::kReset);
}

// BRK goes through the vector at $FFFE as on the chip: no message.
TEST_F(ExactMachineTest, BrkEntersTheInterruptVector) {
  m.mem[0xFFFE] = 0x00;
  m.mem[0xFFFF] = 0xC1;
  runFrom({0x00, 0xEA});
  runPasses(1);
  EXPECT_EQ(m.PC, 0xC100);
  EXPECT_EQ(m.Iflag, 1);
  EXPECT_TRUE(toolkit.messages.empty());
}

class BareTest : public OwnedMachineTest {
 protected:
  BareTest() {
    m.bare = true;
    m.processor = Processor::kExact;
    m.LogicalFlag = 1;
    m.sp = 0xFF;
    m.testExitEnabled = true;
  }
  void run(const std::vector<uint8_t>& code, uint64_t limit = 1000) {
    placeCode(m, 0x0400, code);
    m.PC = 0x0400;
    m.runBare(limit);
  }
};

TEST_F(BareTest, EndsWhenAnInstructionJumpsOrBranchesToItself) {
  struct LoopCase {
    const char* name;
    std::vector<uint8_t> code;
    int32_t loopAt;
  };
  for (const LoopCase& c :
       {LoopCase{"JMP", {0xA2, 0x03, 0xCA, 0xD0, 0xFD, 0x4C, 0x05, 0x04}, 0x0405},
        LoopCase{"BEQ", {0xA9, 0x00, 0xF0, 0xFE}, 0x0402},
        LoopCase{"JMP indirect", {0x6C, 0x00, 0x05}, 0x0400}}) {
    SCOPED_TRACE(c.name);
    m.runState = RunState::kRunning;
    m.mem[0x0500] = 0x00;
    m.mem[0x0501] = 0x04;
    run(c.code);
    EXPECT_EQ(m.runState, RunState::kEnded);
    EXPECT_EQ(m.PC, c.loopAt);
    EXPECT_FALSE(m.testExitStatus.has_value());
  }
}

TEST_F(BareTest, CountsEveryCycleAndTakesEveryStore) {
  // LDA #$42 (2), STA $E000 (4), STA $A000 (4), INC $D012 (6), JMP * (3)
  run({0xA9, 0x42, 0x8D, 0x00, 0xE0, 0x8D, 0x00, 0xA0, 0xEE, 0x12, 0xD0, 0x4C, 0x0B, 0x04});
  EXPECT_EQ(m.totalCycles, 19u);
  EXPECT_EQ(m.mem[0xE000], 0x42);
  EXPECT_EQ(m.mem[0xA000], 0x42);
  EXPECT_EQ(m.mem[0xD012], 0x01);
  EXPECT_EQ(m.cycles, 0);
  EXPECT_EQ(m.frameEnds, 0u);
}

TEST_F(BareTest, AStoreToTheTestExitEndsTheRunWithItsValue) {
  run({0xA9, 0x2A, 0x8D, 0xFF, 0xD7, 0xA9, 0x07, 0x8D, 0xFF, 0xD7, 0x4C, 0x0A, 0x04});
  EXPECT_EQ(m.runState, RunState::kEnded);
  EXPECT_EQ(m.testExitStatus, 0x2A);
  EXPECT_EQ(m.PC, 0x0405);
}

TEST_F(BareTest, JamAndInstructionLimitStopTheRun) {
  run({0xEA, 0x02});
  EXPECT_EQ(m.runState, RunState::kHalted);
  EXPECT_EQ(toolkit.messages, std::vector<std::string>{"Processor jammed by $02 at $0401"});

  m.runState = RunState::kRunning;
  m.instructions = 0;
  run({0xEA, 0xEA, 0xEA, 0xEA}, 3);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.instructions, 3u);
  EXPECT_EQ(m.PC, 0x0403);
}

using TestExitTest = MachineTest;

// The table processor and the window: the cell ends a run only when the runner enables it.
TEST_F(TestExitTest, EndsATableProcessorRunOnlyWhenEnabled) {
  runFrom({0xA9, 0x05, 0x8D, 0xFF, 0xD7, 0x4C, 0x05, 0xC0});
  runPasses(3);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.mem[cell::kTestExit], 0x05);
  EXPECT_FALSE(m.testExitStatus.has_value());

  m.testExitEnabled = true;
  runFrom({0xA9, 0x05, 0x8D, 0xFF, 0xD7, 0x4C, 0x05, 0xC0});
  runPasses(3);
  EXPECT_EQ(m.runState, RunState::kEnded);
  EXPECT_EQ(m.testExitStatus, 0x05);
}

}  // namespace
}  // namespace tamo::test

// Raster-line time, frame ends, frameskip and debug mode in the passes of the run loop.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

class RunLoopTest : public MachineTest {
 protected:
  // JMP to itself: 3 cycles per pass, 13 passes per raster line, 2600 per frame.
  void loopForever() { runFrom({0x4C, 0x00, 0xC0}); }
};

// The surplus is lost, not carried over: ASL abs,X takes 7 cycles, so 37 becomes 44, the line
// advances and the count restarts at 0 rather than 5. NOP adds no cycles here, so a count of 38
// stays below the boundary.
TEST_F(RunLoopTest, LineAdvancesWhen39CyclesHaveBeenReachedAndDropsTheSurplus) {
  struct Case {
    const char* name;
    int32_t cyclesBefore;
    std::vector<uint8_t> code;
    bool advances;
    int32_t cyclesAfter;
  };
  // Each code ends in a NOP, which comes earlier in the dispatch order and so waits.
  const Case cases[] = {
      {"CLV to 38", 36, {0xB8, 0xEA}, false, 38},
      {"CLV to 39", 37, {0xB8, 0xEA}, true, 0},
      {"CLV to 40", 38, {0xB8, 0xEA}, true, 0},
      {"ASL abs,X to 44", 37, {0x1E, 0x40, 0x20, 0xEA}, true, 0},
      {"NOP stays at 38", 38, {0xEA, 0xEA}, false, 38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runFrom(c.code);
    m.cycles = c.cyclesBefore;
    m.mem[cell::kRasterLine] = 5;
    m.runPass();
    EXPECT_EQ(m.mem[cell::kRasterLine], c.advances ? 6 : 5);
    EXPECT_EQ(m.cycles, c.cyclesAfter);
  }
}

// Instructions that take no time in a loop (a BRK the box sends back to itself) would never
// reach a frame end: the run ends once the cycle count stood still long enough. Time that
// passes, however slowly, keeps it going.
TEST_F(RunLoopTest, ARunWithoutTimeEndsWhenTheCycleCountStandsStill) {
  runFrom({0x00});
  // Sending PC back to the BRK makes an endless loop that takes no cycles. The records are emptied
  // on each report because they would otherwise grow through some 20000 of them.
  toolkit.onMessage = [&] {
    m.PC = kCodeAt;
    toolkit.messages.clear();
    toolkit.events.clear();
  };
  constexpr uint64_t kStill = 20000;
  EXPECT_FALSE(m.runFramesWhileTimePasses(5, 0, kStill));
  EXPECT_GE(m.instructions, kStill);
  // The stop may come a little after the limit, but by less than a fifth of it: below 24000
  // instructions for 20000.
  EXPECT_LT(m.instructions, kStill + kStill / 5);
  EXPECT_EQ(m.frameEnds, 0u);

  toolkit.onMessage = nullptr;
  runFrom({0x00, 0xEA, 0x4C, 0x00, 0xC0});  // BRK NOP JMP: 3 cycles in 3 instructions
  m.Iflag = 1;                              // no frame interrupt
  m.instructions = 0;
  EXPECT_TRUE(m.runFramesWhileTimePasses(2, 0, kStill));
  // The first run ended no frame, so both frame ends belong to this one: 13 rounds of 3 cycles
  // make a line, 5200 rounds two frames.
  EXPECT_EQ(m.frameEnds, 2u);
}

TEST_F(RunLoopTest, LinesRunUpTo199WithoutEndingTheFrame) {
  runFrom({0xB8});
  m.cycles = 38;
  m.mem[cell::kRasterLine] = 198;
  m.runPass();
  EXPECT_EQ(m.mem[cell::kRasterLine], 199);
  EXPECT_EQ(m.frameEnds, 0u);
  EXPECT_EQ(toolkit.pumpCount, 0);
}

TEST_F(RunLoopTest, AFrameIs200LinePeriods) {
  loopForever();
  m.Iflag = 1;
  // 2599 passes of 3 cycles are 7797 cycles: 199 full lines and 36 cycles of the last one. The
  // next pass brings that line to 39.
  runPasses(200 * 13 - 1);
  EXPECT_EQ(m.frameEnds, 0u);
  EXPECT_EQ(m.mem[cell::kRasterLine], 199);
  m.runPass();
  EXPECT_EQ(m.frameEnds, 1u);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
}

TEST_F(RunLoopTest, FrameEndPumpsPresentsResetsCountersAndInterrupts) {
  runFrom({0xB8});
  prepareFrameEnd();
  m.yposs = 24;
  m.datlin = 7;
  // A count of 0 makes this frame due for presenting, after which the count is reloaded from
  // skiplevel.
  m.frameskip = 0;
  m.skiplevel = 3;
  uint8_t line_during_pump = 0;
  // Starting at -1 tells a pump that never ran from one that ran before anything was presented,
  // which records 0.
  int presented_during_pump = -1;
  int32_t pc_during_pump = 0;
  toolkit.onEvents = [&] {
    line_during_pump = m.mem[cell::kRasterLine];
    presented_during_pump = toolkit.presentedFrames;
    pc_during_pump = m.PC;
  };
  uint8_t line_during_present = 0;
  toolkit.onPresent = [&] { line_during_present = m.mem[cell::kRasterLine]; };

  m.runPass();

  EXPECT_EQ(toolkit.events, (std::vector<std::string>{"pump", "present"}));
  EXPECT_EQ(line_during_pump, kLastLine);
  EXPECT_EQ(presented_during_pump, 0);
  EXPECT_EQ(pc_during_pump, kCodeAt + 1) << "events are handled before the interrupt";
  EXPECT_EQ(line_during_present, kLastLine) << "the counters are reset after presenting";
  EXPECT_EQ(toolkit.lastFrame, m.pixels.data());
  EXPECT_EQ(toolkit.lastWidth, 320);
  EXPECT_EQ(toolkit.lastHeight, 200);
  EXPECT_EQ(m.frameskip, 3);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  EXPECT_EQ(m.yposs, 0);
  EXPECT_EQ(m.datlin, 0);
  EXPECT_EQ(m.cycles, 0);
  EXPECT_EQ(m.frameEnds, 1u);
  // The interrupt entered the vector set by load(), with the return address on the stack.
  EXPECT_EQ(m.PC, cell::kFrameInterrupt);
  // Three bytes went onto the stack from $01FF down: the return address $C001, high byte first,
  // then the status byte, $20 with the tested flags clear.
  EXPECT_EQ(m.sp, 0xFC);
  EXPECT_EQ(m.mem[0x01FF], 0xC0);
  EXPECT_EQ(m.mem[0x01FE], 0x01);
  EXPECT_EQ(m.mem[0x01FD], 0x20);
}

TEST_F(RunLoopTest, FrameEndWithIFlagSetRaisesNoInterruptButStillPresentsAndResets) {
  runFrom({0xB8});
  prepareFrameEnd();
  m.Iflag = 1;
  m.runPass();
  EXPECT_EQ(m.PC, kCodeAt + 1);
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(toolkit.presentedFrames, 1);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  EXPECT_EQ(m.frameEnds, 1u);
}

// Skipping leaves out only the picture. Events are still pumped and the line counters still reset,
// so keys keep working and the next frame starts at the top.
TEST_F(RunLoopTest, SkippedFrameCountsDownWithoutPresenting) {
  runFrom({0xB8});
  prepareFrameEnd();
  m.Iflag = 1;
  m.frameskip = 2;
  m.yposs = 24;
  m.runPass();
  EXPECT_EQ(toolkit.presentedFrames, 0);
  EXPECT_EQ(toolkit.pumpCount, 1);
  EXPECT_EQ(m.frameskip, 1);
  EXPECT_EQ(m.yposs, 0);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
}

// The 255 case matters most: an eight-bit line that wrapped to 0 before being compared with the
// last line would miss the frame end.
TEST_F(RunLoopTest, RasterLineAbove199EndsTheFrameAtTheNextBoundary) {
  for (const uint8_t line : {200, 250, 255}) {
    SCOPED_TRACE(int{line});
    runFrom({0xB8});
    m.Iflag = 1;
    m.cycles = 38;
    m.mem[cell::kRasterLine] = line;
    const uint64_t before = m.frameEnds;
    m.runPass();
    EXPECT_EQ(m.frameEnds, before + 1);
    EXPECT_EQ(m.mem[cell::kRasterLine], 0);
  }
}

TEST_F(RunLoopTest, NextLineAfterAFrameEndIsLine1) {
  runFrom({0xB8, 0xB8});
  prepareFrameEnd();
  m.Iflag = 1;
  m.runPass();
  m.cycles = 38;
  m.runPass();
  EXPECT_EQ(m.mem[cell::kRasterLine], 1);
}

TEST_F(RunLoopTest, SkipLevelPresentsOneFrameInLevelPlusOne) {
  struct Case {
    uint8_t level;
    std::vector<int> presentedAfterEachFrame;
  };
  // With frameskip at 0 the first frame is presented, then level 3 skips three: frames 1, 5 and 9
  // of the nine are shown.
  const Case cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1, {1, 1, 2, 2, 3, 3, 4, 4, 5}},
      {3, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skip level " << int{c.level});
    toolkit.clear();
    loopForever();
    m.Iflag = 1;
    m.frameskip = 0;
    m.setSkipLevel(c.level);
    std::vector<int> presented;
    for (size_t frame = 0; frame < c.presentedAfterEachFrame.size(); ++frame) {
      // A frame is 2600 passes of the loop, so the limit of 100000 is not reached; it only stops a
      // run whose frame end fails to come.
      m.runFrames(1, 100000);
      presented.push_back(toolkit.presentedFrames);
    }
    EXPECT_EQ(presented, c.presentedAfterEachFrame);
    EXPECT_EQ(toolkit.pumpCount, static_cast<int>(c.presentedAfterEachFrame.size()))
        << "one event pump per frame end outside debug mode";
  }
}

TEST_F(RunLoopTest, RunFramesStopsAfterTheGivenFrameEnds) {
  loopForever();
  m.Iflag = 1;
  m.runFrames(3, 0);
  EXPECT_EQ(m.frameEnds, 3u);
  EXPECT_EQ(m.mem[cell::kRasterLine], 0);
}

TEST_F(RunLoopTest, DebugModePumpsAndRefreshesBeforeEveryPass) {
  runFrom(std::vector<uint8_t>(10, 0xEA));
  m.deb = kTrue;
  std::vector<int32_t> pc_at_pump;
  toolkit.onEvents = [&] { pc_at_pump.push_back(m.PC); };

  runPasses(3);

  EXPECT_EQ(toolkit.events,
            (std::vector<std::string>{"pump", "refresh", "pump", "refresh", "pump", "refresh"}));
  // PC is seen before each NOP runs, so the pump comes ahead of the dispatch, and each pass runs
  // one NOP.
  EXPECT_EQ(pc_at_pump, (std::vector<int32_t>{kCodeAt, kCodeAt + 1, kCodeAt + 2}));
}

TEST_F(RunLoopTest, OutsideDebugModeNoPassPumpsOrRefreshes) {
  runFrom(std::vector<uint8_t>(10, 0xEA));
  m.deb = kFalse;
  // NOPs take no cycles, so no frame end can come and bring a pump of its own.
  runPasses(5);
  EXPECT_TRUE(toolkit.events.empty());
}

TEST_F(RunLoopTest, KeysHandledInTheDebugPumpActBeforeTheDispatch) {
  // INX waits at the current PC and INY at the reset address, so X and Y tell which code the pass
  // fetched after the pump.
  runFrom({0xE8, 0xE8});
  placeCode(m, cell::kReset, {0xC8});  // INY
  m.deb = kTrue;
  bool pressed = false;
  toolkit.onEvents = [&] {
    if (!pressed) m.keyPress(kResetKey);
    pressed = true;
  };
  m.runPass();
  EXPECT_EQ(m.Xreg, 0);
  EXPECT_EQ(m.Yreg, 1);
  EXPECT_EQ(m.PC, cell::kReset + 1);
}

}  // namespace
}  // namespace tamo::test

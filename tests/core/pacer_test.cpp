// Real-time pace: the pacer's arithmetic, and the run loop paced against a fake host clock.
#include "common/pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "roms/builtin_roms.h"
#include "tests/support/machine_fixture.h"

namespace tamo::test {
namespace {

constexpr int64_t kSecondNs = 1'000'000'000;
constexpr uint64_t kSecondCycles = Pacer::kPalCyclesPerSecond;

TEST(PacerTest, SaysHowFarTheMachineIsAheadOfTheHostClock) {
  struct Step {
    const char* what;
    uint64_t cycles;
    int64_t nowNs;
    int64_t aheadNs;
  };
  // One run of calls on one pacer, in order; the first call fixes the origin.
  const Step steps[] = {
      {"the first call only starts the count", 5'000, 7 * kSecondNs, 0},
      {"one second of cycles at once", 5'000 + kSecondCycles, 7 * kSecondNs, kSecondNs},
      {"half of it waited", 5'000 + kSecondCycles, 7 * kSecondNs + kSecondNs / 2, kSecondNs / 2},
      {"host caught up exactly", 5'000 + kSecondCycles, 8 * kSecondNs, 0},
      {"a little behind is made up, not forgotten", 5'000 + 2 * kSecondCycles,
       9 * kSecondNs + 50'000'000, 0},
      {"so the next second is due from the old origin", 5'000 + 3 * kSecondCycles,
       9 * kSecondNs + 50'000'000, kSecondNs - 50'000'000},
      {"far behind starts again from the present", 5'000 + 4 * kSecondCycles, 12 * kSecondNs, 0},
      {"counted from the new origin", 5'000 + 4 * kSecondCycles + kSecondCycles / 4, 12 * kSecondNs,
       kSecondNs / 4},
  };
  Pacer pacer;
  for (const Step& step : steps) {
    EXPECT_EQ(pacer.nanosecondsAhead(step.cycles, step.nowNs), step.aheadNs) << step.what;
  }
}

TEST(PacerTest, RestartCountsFromTheNextCall) {
  Pacer pacer;
  pacer.nanosecondsAhead(0, 0);
  pacer.restart();
  EXPECT_EQ(pacer.nanosecondsAhead(10 * kSecondCycles, 0), 0);
  EXPECT_EQ(pacer.nanosecondsAhead(11 * kSecondCycles, 0), kSecondNs);
}

TEST(PacerTest, AYearOfCyclesNeitherOverflowsNorDrifts) {
  Pacer pacer;
  const uint64_t year = 365ull * 24 * 3600;
  pacer.nanosecondsAhead(0, 0);
  // One cycle past a whole year: the rest of a second is rounded down to whole nanoseconds.
  EXPECT_EQ(pacer.nanosecondsAhead(year * kSecondCycles + 1, 0),
            static_cast<int64_t>(year) * kSecondNs + 1014);
}

// Code at $C000 that loops forever, and a frame interrupt at $C100 that counts frames in
// $0400 while the loop counts its rounds in $0401.
void placeCountingCode(Machine& m) {
  placeCode(m, kCodeAt, {0xEE, 0x01, 0x04, 0x4C, 0x00, 0xC0});  // INC $0401; JMP $C000
  placeCode(m, 0xC100, {0xEE, 0x00, 0x04, 0x40});               // INC $0400; RTI
  m.mem[cell::kInterruptVector] = 0x00;
  m.mem[cell::kInterruptVector + 1] = 0xC1;
  m.PC = kCodeAt;
}

// LDA #0; STA $D012; JMP $C000: the raster line never reaches the frame end.
void placeLineResetLoop(Machine& m) {
  placeCode(m, kCodeAt, {0xA9, 0x00, 0x8D, 0x12, 0xD0, 0x4C, 0x00, 0xC0});
  m.PC = kCodeAt;
}

// The KERNAL's jiffy clock, $A0-$A2, high byte first.
uint32_t jiffyClock(const Machine& m) {
  return static_cast<uint32_t>(m.mem[0xA0] << 16 | m.mem[0xA1] << 8 | m.mem[0xA2]);
}

// One machine from blank ROM images with the given code, run at a given pace.
struct PacedRun {
  struct Settings {
    void (*place)(Machine&);
    bool realTime = false;
    int64_t clockStepNs = 0;  // how far each reading of the host clock moves it on
    uint64_t frames = 250;
    uint64_t instructionLimit = 0;
  };

  explicit PacedRun(const Settings& settings) : machine(std::make_unique<Machine>(toolkit)) {
    Machine& m = *machine;
    m.load(blankRoms());
    m.start();
    toolkit.clockStepNs = settings.clockStepNs;
    settings.place(m);
    m.setRealTime(settings.realTime);
    m.runFrames(1, settings.instructionLimit);
    cyclesAtFirstFrameEnd = m.pacedCycles();
    if (settings.frames > 1) m.runFrames(settings.frames - 1, settings.instructionLimit);
  }

  // Everything the machine computed.
  std::vector<int64_t> results() const {
    const Machine& m = *machine;
    std::vector<int64_t> values(m.mem.begin(), m.mem.end());
    values.insert(values.end(),
                  {m.PC, m.Accumulator, m.Xreg, m.Yreg, m.sp, m.cycles, m.Nflag, m.Zflag, m.Cflag,
                   m.Iflag, m.Vflag, m.Bflag, static_cast<int64_t>(m.frameEnds),
                   static_cast<int64_t>(m.instructions), static_cast<int64_t>(m.spentCycles)});
    return values;
  }

  RecordingToolkit toolkit;
  std::unique_ptr<Machine> machine;
  uint64_t cyclesAtFirstFrameEnd = 0;
};

// The index of the first value two runs differ in, -1 if none: a readable failure.
int64_t firstDifference(const PacedRun& a, const PacedRun& b) {
  const auto x = a.results();
  const auto y = b.results();
  const auto [at, _] = std::mismatch(x.begin(), x.end(), y.begin(), y.end());
  return at == x.end() ? -1 : at - x.begin();
}

// INC abs (6) then JMP (3) every pass: each line overshoots its 39 cycles and drops the rest.
void placeOvershootingLoop(Machine& m) {
  placeCountingCode(m);
  m.Iflag = 1;
}

TEST(PacedRunTest, RealTimeWaitsForTheNominalFrameAndChangesNoResult) {
  // However many cycles the passes spend, a frame is 200 lines of 39 cycles in host time:
  // 7,800 cycles, 126.3 frames a second.
  for (void (*place)(Machine&) : {placeCountingCode, placeOvershootingLoop}) {
    const PacedRun warp({.place = place});
    const PacedRun paced({.place = place, .realTime = true});
    EXPECT_EQ(firstDifference(warp, paced), -1);
    EXPECT_EQ(warp.toolkit.paceWaits, 0) << "warp speed never waits";
    EXPECT_EQ(paced.toolkit.paceWaits, 249);
    const Machine& m = *paced.machine;
    EXPECT_EQ(m.pacedCycles(), 250u * 7'800);
    EXPECT_GT(m.spentCycles, m.pacedCycles()) << "the passes overshoot their lines";
    EXPECT_EQ(paced.toolkit.waitedNs,
              static_cast<int64_t>(249 * 7'800 * kSecondNs / kSecondCycles));
    std::printf(
        "250 frame ends: %llu cycles spent, paced as %llu: %.3f s in real time, "
        "%.2f frames a second\n",
        static_cast<unsigned long long>(m.spentCycles),
        static_cast<unsigned long long>(m.pacedCycles()),
        static_cast<double>(m.pacedCycles()) / kSecondCycles,
        250.0 * kSecondCycles / static_cast<double>(m.pacedCycles()));
  }
}

TEST(PacedRunTest, TheJiffyClockKeepsTheHostClocksPace) {
  // 1,264 frames of the built-in ROM set's BASIC: their frame interrupts count 600 jiffies,
  // ten seconds, and the fake host clock has moved on ten seconds as well.
  RecordingToolkit toolkit;
  auto machine = std::make_unique<Machine>(toolkit);
  machine->load(builtinRoms());
  machine->start();
  machine->setRealTime(true);
  machine->runFrames(1);
  const uint32_t jiffiesBefore = jiffyClock(*machine);
  machine->runFrames(1'264);
  const double hostSeconds = static_cast<double>(toolkit.waitedNs) / kSecondNs;
  const double jiffySeconds = (jiffyClock(*machine) - jiffiesBefore) / 60.0;
  std::printf("1,264 frames: %.3f s of jiffies, %.3f s of host time\n", jiffySeconds, hostSeconds);
  EXPECT_NEAR(hostSeconds, 10.0, 0.01);
  EXPECT_NEAR(jiffySeconds, hostSeconds, 0.05);
}

TEST(PacedRunTest, AFrameThatNeverEndsStillTakesEventsEvery20Milliseconds) {
  const PacedRun::Settings settings{
      .place = placeLineResetLoop, .frames = 1, .instructionLimit = 2'000'000};
  const PacedRun still(settings);
  EXPECT_TRUE(still.toolkit.pumpsWithinFrame.empty()) << "a clock standing still asks for none";

  PacedRun::Settings clocked = settings;
  clocked.clockStepNs = 1'000'000;  // each reading of the clock is a millisecond later
  const PacedRun run(clocked);
  EXPECT_EQ(firstDifference(still, run), -1) << "pumping within the frame changes nothing";
  EXPECT_EQ(run.machine->frameEnds, 0u);
  ASSERT_GE(run.toolkit.pumpsWithinFrame.size(), 10u);
  int64_t last = 0;
  for (const int64_t at : run.toolkit.pumpsWithinFrame) {
    EXPECT_LE(at - last, 21'000'000);
    last = at;
  }
}

TEST(PacedRunTest, AFrameThatNeverEndsIsPacedInRealTime) {
  const PacedRun run(
      {.place = placeLineResetLoop, .realTime = true, .frames = 1, .instructionLimit = 2'000'000});
  EXPECT_GT(run.toolkit.paceWaits, 10);
  // Host time is looked at every 256 lines (of at most 45 cycles here), the first look only
  // starts the count: at most twice that is not waited for.
  const auto due = static_cast<int64_t>(run.machine->pacedCycles() * kSecondNs / kSecondCycles);
  EXPECT_LE(due - run.toolkit.waitedNs,
            2 * 256 * 39 * kSecondNs / static_cast<int64_t>(kSecondCycles));
}

class PacedRunStateTest : public MachineTest {};

TEST_F(PacedRunStateTest, SpentCyclesKeepTheSurplusEachLineDrops) {
  // ASL abs,X (7) and JMP (3), JMP and ASL in one pass after the first: the first line
  // ends at 47, the others at 40, each dropping its surplus over 39.
  runFrom({0x1E, 0x00, 0x04, 0x4C, 0x00, 0xC0});
  m.Iflag = 1;
  m.runFrames(1);
  EXPECT_EQ(m.spentCycles, 47u + 199 * 40);
  EXPECT_EQ(m.cycles, 0);
}

TEST_F(PacedRunStateTest, WaitsComeAfterTheFrameIsPresented) {
  placeCountingCode(m);
  m.setRealTime(true);
  m.setSkipLevel(0);
  m.runFrames(3);
  const std::vector<std::string> expected = {"pump", "present", "pump",    "present",
                                             "pace", "pump",    "present", "pace"};
  EXPECT_EQ(toolkit.events, expected);
}

TEST_F(PacedRunStateTest, HaltedOrClosedTheWaitEnds) {
  placeCountingCode(m);
  m.setRealTime(true);
  m.runFrames(1);
  toolkit.onEvents = [this] { m.end(); };
  m.runFrames(1);
  EXPECT_LE(toolkit.paceWaits, 1);
  EXPECT_EQ(m.runState, RunState::kEnded);
}

}  // namespace
}  // namespace tamo::test

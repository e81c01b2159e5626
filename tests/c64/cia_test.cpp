#include "c64/cia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace tamo::c64 {
namespace {

constexpr uint8_t kStartContinuous = Cia::kStart;
constexpr uint8_t kStartOneShot = Cia::kStart | Cia::kOneShot;
constexpr uint8_t kCountTimerA = 0x40;  // timer B's input: timer A's underflows
constexpr uint64_t kSecond = 985'248;
// One 50 Hz pulse, 19,704.96 cycles, rounded up.
constexpr uint64_t kPulse = 19'705;
// The cycle by which `count` tenths of 50 Hz pulses have passed since cycle 0.
constexpr uint64_t tenths(uint64_t count) {
  return (count * kSecond + 9) / 10;
}

// Hours, minutes, seconds and tenths as BCD, hours with PM in bit 7.
struct Clock {
  uint8_t hours, minutes, seconds, tenths;
  bool operator==(const Clock&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Clock& c) {
  return out << std::hex << int{c.hours} << ':' << int{c.minutes} << ':' << int{c.seconds} << '.'
             << int{c.tenths};
}

class CiaTest : public ::testing::Test {
 protected:
  CiaTest() { cia.reset(0); }
  // The chip and the lines reset at cycle 0, as the machine resets them together.
  void restart() {
    lines.reset();
    cia.reset(0);
  }

  uint16_t timerA(uint64_t now) {
    const uint8_t low = cia.read(Cia::kTaLo, now);
    return static_cast<uint16_t>(low | cia.read(Cia::kTaHi, now) << 8);
  }
  uint16_t timerB(uint64_t now) {
    const uint8_t low = cia.read(Cia::kTbLo, now);
    return static_cast<uint16_t>(low | cia.read(Cia::kTbHi, now) << 8);
  }
  // Read as a program reads it: hours first, which holds the rest until tenths are read.
  Clock clock(uint64_t now) {
    Clock c{};
    c.hours = cia.read(Cia::kTodHr, now);
    c.minutes = cia.read(Cia::kTodMin, now);
    c.seconds = cia.read(Cia::kTodSec, now);
    c.tenths = cia.read(Cia::kTod10ths, now);
    return c;
  }
  void setClock(const Clock& c, uint64_t now) {
    cia.write(Cia::kTodHr, c.hours, now);
    cia.write(Cia::kTodMin, c.minutes, now);
    cia.write(Cia::kTodSec, c.seconds, now);
    cia.write(Cia::kTod10ths, c.tenths, now);
  }
  void setLatch(uint8_t lowRegister, uint16_t latch, uint64_t now) {
    cia.write(lowRegister, static_cast<uint8_t>(latch), now);
    cia.write(lowRegister + 1, static_cast<uint8_t>(latch >> 8), now);
  }

  // Latch `latch` loaded at cycle 0, timer A started at cycle 10: it reads the latch at 11
  // and 12 and counts from 13 on.
  void startTimerA(uint16_t latch, uint8_t control = kStartContinuous) {
    setLatch(Cia::kTaLo, latch, 0);
    cia.write(Cia::kCra, control, 10);
  }

  InterruptLines lines;
  Cia cia{lines, InterruptLines::kCia1, Cia::Line::kIrq};
};

// A period is latch + 1 cycles; a running timer never reads 0: in the cycle it would, it
// underflows and loads the latch, which it loads again in the next cycle instead of counting.
TEST_F(CiaTest, AContinuousTimerReadsLatchLatchAndDownToOne) {
  startTimerA(10);
  struct Sample {
    uint64_t at;
    uint16_t counter;
  };
  for (const Sample s : {Sample{11, 10}, Sample{12, 10}, Sample{13, 9}, Sample{21, 1},
                         Sample{22, 10}, Sample{23, 10}, Sample{24, 9}, Sample{32, 1},
                         Sample{33, 10}, Sample{1099, 1}, Sample{1100, 10}}) {
    EXPECT_EQ(timerA(s.at), s.counter) << "at cycle " << s.at;
  }
  EXPECT_EQ(cia.read(Cia::kIcr, 1101) & Cia::kTimerAInterrupt, Cia::kTimerAInterrupt);
}

// The cycles after a control register write, as the datasheet's pipeline gives them (and
// Lorenz's CIA1TB123 checks): a start counts from the third cycle, a stop from then holds,
// a force load shows in the second and holds the third.
TEST_F(CiaTest, ControlWritesTakeHoldThroughThePipeline) {
  enum Step : char { kKeep = 'k', kCount = 'c', kLoad = 'l' };
  struct Case {
    uint8_t first, second;
    const char* steps;  // cycles 1, 2, 3 and 4 after the second write
  };
  const Case cases[] = {
      {0x00, 0x01, "kkcc"}, {0x00, 0x10, "klkk"}, {0x00, 0x11, "klkc"},
      {0x01, 0x11, "clkc"}, {0x01, 0x10, "clkk"}, {0x01, 0x00, "cckk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.first} << " then " << int{c.second});
    cia.reset(0);
    setLatch(Cia::kTaLo, 0x1000, 0);
    cia.write(Cia::kCra, c.first, 10);
    cia.write(Cia::kTaLo, 0x20, 15);  // the latch now differs from the count
    cia.write(Cia::kCra, c.second, 20);
    uint16_t before = timerA(20);
    for (int i = 0; i < 4; ++i) {
      const uint16_t now = timerA(21 + i);
      const uint16_t expected = c.steps[i] == kKeep    ? before
                                : c.steps[i] == kCount ? static_cast<uint16_t>(before - 1)
                                                       : 0x1020;
      EXPECT_EQ(now, expected) << "cycle " << i + 1;
      before = now;
    }
  }
}

TEST_F(CiaTest, AOneShotTimerStopsAtItsUnderflowWithTheLatchLoaded) {
  startTimerA(5, kStartOneShot);
  EXPECT_EQ(timerA(16), 1);
  EXPECT_EQ(cia.read(Cia::kCra, 16), kStartOneShot);
  EXPECT_EQ(cia.read(Cia::kCra, 17), Cia::kOneShot);  // the start bit clears at the underflow
  EXPECT_EQ(timerA(17), 5);
  EXPECT_EQ(timerA(100), 5);
  EXPECT_EQ(cia.read(Cia::kIcr, 101), Cia::kTimerAInterrupt);
}

// Only the high byte loads, and only a stopped timer (a cycle later, as a force load).
TEST_F(CiaTest, LatchWritesLoadOnlyAStoppedTimerUnlessForced) {
  cia.write(Cia::kTaLo, 0x34, 10);
  EXPECT_EQ(timerA(20), 0xFFFF);
  cia.write(Cia::kTaHi, 0x12, 20);
  EXPECT_EQ(timerA(21), 0xFFFF);
  EXPECT_EQ(timerA(22), 0x1234);
  cia.write(Cia::kCra, kStartContinuous, 30);
  cia.write(Cia::kTaHi, 0x56, 40);  // running: the latch only
  EXPECT_EQ(timerA(50), 0x1234 - 18);
  cia.write(Cia::kCra, kStartContinuous | Cia::kForceLoad, 60);
  EXPECT_EQ(timerA(62), 0x5634);
  EXPECT_EQ(cia.read(Cia::kCra, 63), kStartContinuous);  // the load bit reads 0
}

// Timer A, latch 9, started at 10, underflows in cycle 20: its flag reads from 21. The 6526
// sets the interrupt bit and pulls the line a cycle later (seen from 22), the 6526A at
// once; a read in between takes the flag and the interrupt never comes.
TEST_F(CiaTest, TheInterruptFollowsItsFlagACycleLaterOnThe6526AndAtOnceOnThe6526A) {
  struct Case {
    Cia::Model model;
    uint64_t readAt;
    uint8_t read;
    bool heldAfter;
  };
  const Case cases[] = {
      {Cia::Model::k6526, 20, 0x00, true},
      {Cia::Model::k6526, 21, Cia::kTimerAInterrupt, false},
      {Cia::Model::k6526, 22, Cia::kInterruptSet | Cia::kTimerAInterrupt, false},
      {Cia::Model::k6526A, 21, Cia::kInterruptSet | Cia::kTimerAInterrupt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readAt);
    restart();
    cia.setModel(c.model);
    cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 0);
    startTimerA(9);
    EXPECT_EQ(cia.read(Cia::kIcr, c.readAt), c.read);
    cia.catchUp(30);
    EXPECT_EQ(lines.irqHeld(), c.heldAfter);
  }
  for (const Cia::Model model : {Cia::Model::k6526, Cia::Model::k6526A}) {
    const uint64_t seenFrom = model == Cia::Model::k6526 ? 22 : 21;
    restart();
    cia.setModel(model);
    cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 0);
    startTimerA(9);
    cia.catchUp(15);
    EXPECT_EQ(cia.nextEvent(), 21u);  // the flag's cycle is looked at; the line may follow
    cia.catchUp(23);
    EXPECT_TRUE(lines.irqHeld());
    EXPECT_FALSE(lines.irqSeenBy(seenFrom - 1));
    EXPECT_TRUE(lines.irqSeenBy(seenFrom));
  }
}

// A flag that stands raises the line once it is unmasked, a cycle later (the 6526's
// delay); masking it again does not lower the line, only a read does.
TEST_F(CiaTest, UnmaskingAStandingFlagRaisesTheLineAndOnlyAReadLowersIt) {
  startTimerA(9);
  cia.catchUp(25);
  EXPECT_FALSE(lines.irqHeld());
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 30);
  EXPECT_EQ(cia.interruptMask(), Cia::kTimerAInterrupt);
  cia.catchUp(32);
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_TRUE(lines.irqSeenBy(32));
  EXPECT_FALSE(lines.irqSeenBy(31));
  cia.write(Cia::kIcr, Cia::kTimerAInterrupt, 33);  // bit 7 clear: masked off
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_EQ(cia.read(Cia::kIcr, 34), Cia::kInterruptSet | Cia::kTimerAInterrupt);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_EQ(cia.nextEvent(), kNever);
}

// Lorenz's CIA1TAB: both latches 2, timer A counting cycles and pulsing PB6, timer B counting
// timer A's underflows and toggling PB7, only timer B's interrupt unmasked; twelve cycles
// in a row read these values.
TEST_F(CiaTest, CascadedTimersReadAsTheChipDoes) {
  const uint8_t ta[] = {1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2};
  const uint8_t tb[] = {2, 2, 2, 1, 1, 1, 0, 0, 2, 2, 2, 2};
  const uint8_t pb[] = {0x80, 0xC0, 0x80, 0x80, 0xC0, 0x80, 0x80, 0xC0, 0x00, 0x00, 0x40, 0x00};
  const uint8_t icr[] = {0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x03, 0x83, 0x83, 0x83};
  // Each register is read in a run of its own, as the program does: from the first cycle
  // whose timer A and B values start the rows.
  auto run = [&](uint8_t reg, uint64_t at) {
    cia.reset(0);
    cia.write(Cia::kDdrb, 0xFF, 0);
    setLatch(Cia::kTaLo, 2, 0);
    setLatch(Cia::kTbLo, 2, 0);
    cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerBInterrupt, 0);
    cia.write(Cia::kCrb, kCountTimerA | Cia::kToggle | Cia::kPortBOutput | Cia::kStart, 10);
    cia.write(Cia::kCra, Cia::kPortBOutput | Cia::kStart, 16);
    return cia.read(reg, at);
  };
  uint64_t first = 0;
  for (uint64_t at = 17; at < 40 && first == 0; ++at) {
    bool matches = true;
    for (int i = 0; i < 12 && matches; ++i) {
      matches = run(Cia::kTaLo, at + i) == ta[i] && run(Cia::kTbLo, at + i) == tb[i];
    }
    if (matches) first = at;
  }
  ASSERT_NE(first, 0u) << "no run of cycles reads the timers' rows";
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(run(Cia::kPrb, first + i) & 0xC0, pb[i]) << i;
    EXPECT_EQ(run(Cia::kIcr, first + i), icr[i]) << i;
  }
}

// Latch 3: timer A underflows every 4 cycles, in cycles 14, 18, 22 ...; a byte written while
// the port sends is out after 16 underflows, and a second one written meanwhile follows it.
TEST_F(CiaTest, TheSerialPortSendsAByteInSixteenTimerAUnderflows) {
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kSerialInterrupt, 0);
  startTimerA(3, kStartContinuous | Cia::kSerialOutput);
  cia.write(Cia::kSdr, 0xA5, 11);
  EXPECT_EQ(cia.read(Cia::kIcr, 74) & Cia::kSerialInterrupt, 0);
  cia.write(Cia::kSdr, 0x5A, 74);
  EXPECT_EQ(cia.read(Cia::kIcr, 75) & Cia::kSerialInterrupt, Cia::kSerialInterrupt);
  EXPECT_EQ(cia.read(Cia::kIcr, 138) & Cia::kSerialInterrupt, 0);
  EXPECT_EQ(cia.read(Cia::kIcr, 139) & Cia::kSerialInterrupt, Cia::kSerialInterrupt);
  cia.catchUp(141);
  EXPECT_EQ(cia.nextEvent(), kNever);  // the port is idle: nothing more comes
  EXPECT_EQ(cia.read(Cia::kSdr, 140), 0x5A);
}

// Latch 3, started at 10: the underflows show in cycles 15, 19, 23 ... PB6 (timer A) and
// PB7 (timer B) show them when told to, whatever the direction register says; the toggle
// goes high at the start.
TEST_F(CiaTest, ATimerDrivesItsPortBPinWithPulsesOrAToggle) {
  struct Case {
    const char* name;
    uint8_t controlRegister;
    uint8_t control;
    uint8_t pin;
    std::vector<uint64_t> highAt, lowAt;
  };
  constexpr uint8_t kOut = Cia::kStart | Cia::kPortBOutput;
  const Case cases[] = {
      {"A pulses", Cia::kCra, kOut, 0x40, {15, 19}, {14, 16, 18, 20}},
      {"A toggles", Cia::kCra, kOut | Cia::kToggle, 0x40, {11, 14, 19, 22}, {15, 18, 23}},
      {"B toggles", Cia::kCrb, kOut | Cia::kToggle, 0x80, {11, 14, 19}, {15, 18}},
      {"not told to", Cia::kCra, Cia::kStart, 0x00, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cia.reset(0);
    cia.write(Cia::kDdrb, 0xFF, 0);
    cia.write(Cia::kPrb, 0x00, 0);  // the port drives every pin low
    setLatch(c.controlRegister == Cia::kCra ? Cia::kTaLo : Cia::kTbLo, 3, 0);
    cia.write(c.controlRegister, c.control, 10);
    std::vector<std::pair<uint64_t, uint8_t>> samples;
    for (const uint64_t at : c.highAt) samples.push_back({at, c.pin});
    for (const uint64_t at : c.lowAt) samples.push_back({at, 0});
    std::sort(samples.begin(), samples.end());
    for (const auto& [at, expected] : samples) {
      EXPECT_EQ(cia.read(Cia::kPrb, at), expected) << "at cycle " << at;
    }
    EXPECT_EQ(cia.read(Cia::kPrb, 100) & ~c.pin, 0x00);  // the other pins stay the port's
  }
}

TEST_F(CiaTest, PortsReadTheirOutputsAndWhatPullsTheirPinsLow) {
  cia.write(Cia::kDdra, 0xF0, 0);
  cia.write(Cia::kPra, 0x5A, 0);
  EXPECT_EQ(cia.read(Cia::kDdra, 0), 0xF0);
  EXPECT_EQ(cia.portAOutput(), 0x5F);  // the input half floats high
  EXPECT_EQ(cia.read(Cia::kPra, 0), 0x5F);
  // Port B's pin 0 pulled low whenever port A drives bit 5 low.
  cia.setPortInputs({[](void*, int port, uint8_t outputA, uint8_t) -> uint8_t {
                       return port == 1 && (outputA & 0x20) == 0 ? 0xFE : 0xFF;
                     },
                     nullptr});
  EXPECT_EQ(cia.read(Cia::kPrb, 0), 0xFE);
  cia.write(Cia::kPra, 0x7A, 0);
  EXPECT_EQ(cia.read(Cia::kPrb, 0), 0xFF);
}

// The clock stands at 1:00:00.0 from power-on until its tenths are written; then it counts
// five 50 Hz pulses a tenth when control A says 50 Hz, six (slower) when it says 60 Hz.
TEST_F(CiaTest, TheTimeOfDayStandsUntilItsTenthsAreWrittenThenCountsThePulses) {
  EXPECT_EQ(clock(2 * kSecond), (Clock{0x01, 0, 0, 0}));
  cia.write(Cia::kCra, Cia::kTodFiftyHertz, 2 * kSecond);
  cia.write(Cia::kTod10ths, 0, 2 * kSecond);
  EXPECT_EQ(clock(3 * kSecond + kPulse), (Clock{0x01, 0, 1, 0}));
  EXPECT_EQ(clock(63 * kSecond + kPulse), (Clock{0x01, 0x01, 0x01, 0}));
  cia.reset(0);
  cia.write(Cia::kTod10ths, 0, 0);  // 60 Hz counting 50 Hz pulses: 5/6 of the speed
  EXPECT_EQ(clock(6 * kSecond + kPulse), (Clock{0x01, 0, 0x05, 0}));
}

// The hours run 11 AM, 12 PM, 1 PM ... 11 PM, 12 AM; writing 12 to the hours turns AM and PM
// round, as the 6526 does.
TEST_F(CiaTest, TheHoursTurnAtTwelveAndWritingTwelveFlipsAmAndPm) {
  struct Case {
    Clock set, after;  // `after`: a tenth later
  };
  const Case cases[] = {
      {{0x11, 0x59, 0x59, 0x09}, {0x92, 0, 0, 0}},
      {{0x12, 0x59, 0x59, 0x09}, {0x81, 0, 0, 0}},  // written 12 AM: it is 12 PM
      {{0x91, 0x59, 0x59, 0x09}, {0x12, 0, 0, 0}},  // 11 PM to 12 AM
      {{0x92, 0x59, 0x59, 0x09}, {0x01, 0, 0, 0}},  // written 12 PM: it is 12 AM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set);
    cia.reset(0);
    cia.write(Cia::kCra, Cia::kTodFiftyHertz, 0);
    setClock(c.set, 0);
    EXPECT_EQ(clock(tenths(1) + kPulse), c.after);
  }
  cia.reset(0);
  cia.write(Cia::kTodHr, 0x12, 0);
  EXPECT_EQ(cia.read(Cia::kTodHr, 0), 0x92);
  cia.read(Cia::kTod10ths, 0);
}

// Reading the hours holds all four registers until the tenths are read; writing the hours
// stops the clock until the tenths are written.
TEST_F(CiaTest, ReadingHoursHoldsTheTimeUntilTenthsAndWritingHoursStopsTheClock) {
  cia.write(Cia::kCra, Cia::kTodFiftyHertz, 0);
  cia.write(Cia::kTod10ths, 0, 0);
  EXPECT_EQ(cia.read(Cia::kTodHr, tenths(5) + 1), 0x01);
  EXPECT_EQ(cia.read(Cia::kTod10ths, tenths(25) + kPulse), 0x05);  // held since the hours
  EXPECT_EQ(cia.read(Cia::kTod10ths, tenths(25) + kPulse), 0x05);  // no longer held: now
  cia.write(Cia::kTodHr, 0x03, tenths(30) + kPulse);
  EXPECT_EQ(clock(tenths(50)), (Clock{0x03, 0, 0x03, 0}));
  cia.write(Cia::kTod10ths, 0, tenths(50));
  EXPECT_EQ(clock(tenths(52) + kPulse), (Clock{0x03, 0, 0x03, 0x02}));
}

// The alarm flags when the time comes to equal it, by counting or by a write of either.
TEST_F(CiaTest, TheAlarmFlagsWhenTheTimeComesToEqualItByCountingOrByAWrite) {
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kAlarmInterrupt, 0);
  cia.write(Cia::kCra, Cia::kTodFiftyHertz, 0);
  cia.write(Cia::kCrb, Cia::kTodWritesAlarm, 0);
  setClock({0x01, 0, 0, 0x03}, 0);  // the alarm at 1:00:00.3
  cia.write(Cia::kCrb, 0, 0);
  cia.read(Cia::kIcr, 0);  // the time matched the alarm half written
  cia.write(Cia::kTod10ths, 0, 0);
  EXPECT_EQ(cia.read(Cia::kIcr, tenths(3) - 1000), 0);
  cia.catchUp(tenths(3) + kPulse);
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_EQ(cia.read(Cia::kIcr, tenths(3) + kPulse), Cia::kInterruptSet | Cia::kAlarmInterrupt);
  // Set to the alarm's time by a write: flagged at once, running or not.
  cia.write(Cia::kTodHr, 0x01, tenths(10));
  cia.write(Cia::kTodMin, 0, tenths(10));
  cia.write(Cia::kTodSec, 0, tenths(10));
  EXPECT_EQ(cia.read(Cia::kIcr, tenths(10)), 0);
  cia.write(Cia::kTod10ths, 0x03, tenths(10));
  EXPECT_EQ(cia.read(Cia::kIcr, tenths(10) + 5) & Cia::kAlarmInterrupt, Cia::kAlarmInterrupt);
}

// A snapshot's chip must stand near the machine's cycle: catching up from far behind (or
// running from far ahead) would take without end.
TEST_F(CiaTest, ALoadedStateRunsOnOnlyFromNearItsCycle) {
  cia.catchUp(1000);
  EXPECT_TRUE(cia.runsOnFrom(1000, 100));
  EXPECT_TRUE(cia.runsOnFrom(1100, 100));
  EXPECT_FALSE(cia.runsOnFrom(1101, 100));
  EXPECT_TRUE(cia.runsOnFrom(990, 100));
  EXPECT_FALSE(cia.runsOnFrom(900, 100));
}

TEST_F(CiaTest, RegistersRepeatEverySixteenAddresses) {
  cia.write(0xF2, 0xAB, 0);  // DDRA through a mirror
  EXPECT_EQ(cia.read(Cia::kDdra, 0), 0xAB);
  EXPECT_EQ(cia.read(0x32, 0), 0xAB);
}

}  // namespace
}  // namespace tamo::c64

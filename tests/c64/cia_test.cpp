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
// A tenth of a second of 50 Hz pulses, 5 pulses of 19,704.96 cycles, rounded up.
constexpr uint64_t kTenth = 98'525;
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

  InterruptLines lines;
  Cia cia{lines, InterruptLines::kCia1, Cia::Line::kIrq};
};

TEST_F(CiaTest, AContinuousTimerCountsEveryCycleAndReloadsAfterZero) {
  setLatch(Cia::kTaLo, 10, 0);
  cia.write(Cia::kCra, kStartContinuous, 0);  // counting from cycle 2
  // The count runs 10 ... 0 and underflows on the next cycle: a period of latch + 1.
  struct Sample {
    uint64_t at;
    uint16_t counter;
  };
  for (const Sample s :
       {Sample{1, 10}, Sample{2, 10}, Sample{3, 9}, Sample{7, 5}, Sample{12, 0}, Sample{13, 10},
        Sample{23, 0}, Sample{24, 10}, Sample{1101, 0}, Sample{1102, 10}}) {
    EXPECT_EQ(timerA(s.at), s.counter) << "at cycle " << s.at;
  }
  EXPECT_EQ(cia.read(Cia::kCra, 1103) & Cia::kStart, Cia::kStart);
}

// A start or a stop takes hold two cycles after its write; a change of mind before then
// undoes it.
TEST_F(CiaTest, AStartOrStopTakesHoldTwoCyclesAfterItsWrite) {
  struct Step {
    uint64_t at;
    int control;  // written then; -1: the counter is read then
    uint16_t counter;
  };
  const Step steps[] = {
      {10, kStartContinuous, 0},
      {11, -1, 100},
      {12, -1, 100},
      {13, -1, 99},
      {20, -1, 92},
      {20, 0, 0},
      {22, -1, 90},
      {23, -1, 90},
      {50, -1, 90},
      {50, kStartContinuous, 0},
      {51, 0, 0},
      {60, -1, 90},
  };
  setLatch(Cia::kTaLo, 100, 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    if (step.control < 0) {
      EXPECT_EQ(timerA(step.at), step.counter);
    } else {
      cia.write(Cia::kCra, static_cast<uint8_t>(step.control), step.at);
    }
  }
}

TEST_F(CiaTest, AOneShotTimerStopsAtItsUnderflowWithTheLatchLoaded) {
  setLatch(Cia::kTaLo, 3, 100);
  cia.write(Cia::kCra, kStartOneShot, 100);  // counting from 102
  EXPECT_EQ(timerA(105), 0);
  EXPECT_EQ(cia.read(Cia::kIcr, 105), 0x00);
  EXPECT_EQ(timerA(106), 3);
  EXPECT_EQ(cia.read(Cia::kCra, 106) & Cia::kStart, 0);
  EXPECT_EQ(timerA(5000), 3);
  EXPECT_EQ(cia.read(Cia::kIcr, 5000), Cia::kTimerAInterrupt);  // flagged once, masked
}

TEST_F(CiaTest, LatchWritesLoadOnlyAStoppedTimerUnlessForced) {
  setLatch(Cia::kTaLo, 0x1234, 0);
  EXPECT_EQ(timerA(0), 0x1234);               // stopped: the high byte loads the counter
  cia.write(Cia::kCra, kStartContinuous, 0);  // counting from cycle 2
  setLatch(Cia::kTaLo, 0x0100, 4);
  EXPECT_EQ(timerA(4), 0x1232);  // running: only the latch changed
  cia.write(Cia::kCra, kStartContinuous | Cia::kForceLoad, 6);
  EXPECT_EQ(timerA(6), 0x0100);
  EXPECT_EQ(cia.read(Cia::kCra, 6), kStartContinuous);  // the load bit is a strobe
  cia.write(Cia::kCra, 0, 16);                          // stop: the count holds from cycle 18
  EXPECT_EQ(timerA(1000), 0x00F4);
}

TEST_F(CiaTest, TheMaskDecidesWhichFlagsRaiseTheLineAndAReadClearsThem) {
  setLatch(Cia::kTaLo, 9, 0);
  cia.write(Cia::kCra, kStartContinuous, 0);  // underflows at 12, 22 ...
  cia.advance(12);
  EXPECT_FALSE(lines.irqHeld());  // flagged but masked
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 14);
  EXPECT_TRUE(lines.irqHeld());  // unmasking a set flag raises the line at once
  EXPECT_EQ(cia.interruptMask(), Cia::kTimerAInterrupt);
  EXPECT_EQ(cia.read(Cia::kIcr, 15), Cia::kInterruptSet | Cia::kTimerAInterrupt);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_EQ(cia.read(Cia::kIcr, 16), 0x00);
  EXPECT_EQ(cia.nextInterrupt(), 23u);  // the line rises a cycle after the underflow
  cia.advance(22);
  EXPECT_FALSE(lines.irqHeld());
  cia.advance(23);
  EXPECT_TRUE(lines.irqHeld());
  cia.write(Cia::kIcr, Cia::kTimerAInterrupt, 24);  // bit 7 clear: the bit is masked off
  EXPECT_EQ(cia.interruptMask(), 0);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_EQ(cia.nextInterrupt(), kNever);
}

// Timer A underflows at 12, 22, 32 ...; the line follows a flag a cycle later. A read of
// the register in the cycle of the underflow takes the flag before it reaches the line.
TEST_F(CiaTest, TheLineRisesACycleAfterTheFlagAndAReadInBetweenTakesTheFlag) {
  struct Case {
    uint64_t readAt;
    uint8_t read;
    bool heldAfter;  // at cycle 25
  };
  const Case cases[] = {
      {21, 0x00, true},
      {22, Cia::kTimerAInterrupt, false},
      {23, Cia::kInterruptSet | Cia::kTimerAInterrupt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readAt);
    cia.reset(0);
    setLatch(Cia::kTaLo, 9, 0);
    cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 0);
    cia.write(Cia::kCra, kStartContinuous, 0);
    cia.advance(20);
    cia.read(Cia::kIcr, 20);  // the flag of the underflow at 12
    EXPECT_EQ(cia.read(Cia::kIcr, c.readAt), c.read);
    cia.advance(25);
    EXPECT_EQ(lines.irqHeld(), c.heldAfter);
  }
}

TEST_F(CiaTest, TimerBCountsCyclesOrTimerAUnderflows) {
  setLatch(Cia::kTaLo, 9, 0);  // underflows at 12, 22, 32 ...
  setLatch(Cia::kTbLo, 2, 0);
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerBInterrupt, 0);
  cia.write(Cia::kCra, kStartContinuous, 0);
  cia.write(Cia::kCrb, kStartContinuous | kCountTimerA, 0);
  EXPECT_EQ(cia.nextInterrupt(), 2u);  // looked at again when the starts take hold
  cia.advance(2);
  EXPECT_EQ(cia.nextInterrupt(), 33u);
  EXPECT_EQ(timerB(27), 0);
  cia.advance(32);
  EXPECT_FALSE(lines.irqHeld());
  cia.advance(33);
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_EQ(timerB(33), 2);
  EXPECT_EQ(cia.read(Cia::kIcr, 33),
            Cia::kInterruptSet | Cia::kTimerAInterrupt | Cia::kTimerBInterrupt);

  cia.write(Cia::kCrb, kStartContinuous | Cia::kForceLoad, 33);  // now counting cycles
  EXPECT_EQ(cia.nextInterrupt(), 37u);
  EXPECT_EQ(timerB(35), 0);
}

// Timer A, counting from cycle 2, underflows every 4 cycles; CNT falls and rises once a
// bit, so a byte takes 16.
TEST_F(CiaTest, TheSerialPortSendsAByteInSixteenTimerAUnderflows) {
  enum class Do { kWrite, kReceive, kInterrupt };
  struct Step {
    uint64_t at;
    Do what;
  };
  struct Case {
    const char* name;
    uint8_t controlA;
    std::vector<Step> steps;
  };
  constexpr uint8_t kSend = Cia::kSerialOutput | kStartContinuous;
  const Case cases[] = {
      {"one byte", kSend, {{2, Do::kWrite}, {66, Do::kInterrupt}}},
      {"a byte written meanwhile follows",
       kSend,
       {{2, Do::kWrite}, {10, Do::kWrite}, {66, Do::kInterrupt}, {130, Do::kInterrupt}}},
      {"a byte after the first is out",
       kSend,
       {{2, Do::kWrite}, {66, Do::kInterrupt}, {100, Do::kWrite}, {162, Do::kInterrupt}}},
      {"receiving, nothing drives CNT", kStartContinuous, {{2, Do::kWrite}}},
      {"the timer stopped", Cia::kSerialOutput, {{2, Do::kWrite}}},
      {"turned round to receive", kSend, {{2, Do::kWrite}, {30, Do::kReceive}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cia.reset(0);
    setLatch(Cia::kTaLo, 3, 0);
    cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kSerialInterrupt, 0);
    cia.write(Cia::kCra, c.controlA, 0);
    cia.advance(2);
    uint8_t value = 0x5A;
    for (const Step& step : c.steps) {
      switch (step.what) {
        case Do::kWrite:
          cia.write(Cia::kSdr, ++value, step.at);
          EXPECT_EQ(cia.read(Cia::kSdr, step.at), value);  // reads give the byte written
          break;
        case Do::kReceive:
          cia.write(Cia::kCra, kStartContinuous, step.at);
          break;
        case Do::kInterrupt:  // the byte's end, and a cycle later the line
          EXPECT_EQ(cia.nextInterrupt(), step.at + 1);
          cia.advance(step.at);
          EXPECT_FALSE(lines.irqHeld());
          cia.advance(step.at + 1);
          EXPECT_TRUE(lines.irqHeld());
          EXPECT_EQ(cia.read(Cia::kIcr, step.at + 1),
                    Cia::kInterruptSet | Cia::kSerialInterrupt | Cia::kTimerAInterrupt);
          break;
      }
    }
    EXPECT_EQ(cia.nextInterrupt(), kNever);
    EXPECT_EQ(cia.read(Cia::kIcr, 10'000) & Cia::kSerialInterrupt, 0);
  }
}

TEST(CiaNmiTest, TheSecondChipRaisesOneNmiPerEdge) {
  InterruptLines lines;
  Cia cia2(lines, InterruptLines::kCia2, Cia::Line::kNmi);
  cia2.reset(0);
  cia2.write(Cia::kTaLo, 4, 0);
  cia2.write(Cia::kTaHi, 0, 0);
  cia2.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 0);
  cia2.write(Cia::kCra, kStartContinuous, 0);  // underflows at 7, 12, 17 ...
  cia2.advance(8);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_TRUE(lines.nmiPending());
  lines.acknowledgeNmi();
  cia2.advance(10);  // the line is still held: no new edge
  EXPECT_FALSE(lines.nmiPending());
  cia2.read(Cia::kIcr, 11);
  cia2.advance(15);
  EXPECT_TRUE(lines.nmiPending());
}

// Latch 3, started at 0: the underflows come at 6, 10, 14 ... PB6 (timer A) and PB7
// (timer B) show them when told to, whatever the direction register says.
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
      {"A pulses", Cia::kCra, kOut, 0x40, {6, 10}, {5, 7, 9, 11}},
      {"A toggles", Cia::kCra, kOut | Cia::kToggle, 0x40, {1, 5, 10, 13}, {6, 9, 14}},
      {"B toggles", Cia::kCrb, kOut | Cia::kToggle, 0x80, {1, 5, 10}, {6, 9}},
      {"not told to", Cia::kCra, Cia::kStart, 0x00, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cia.reset(0);
    cia.write(Cia::kDdrb, 0xFF, 0);
    cia.write(Cia::kPrb, 0x00, 0);  // the port drives every pin low
    setLatch(c.controlRegister == Cia::kCra ? Cia::kTaLo : Cia::kTbLo, 3, 0);
    cia.write(c.controlRegister, c.control, 0);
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

// The clock counts the 50 Hz pulses from reset: five a tenth when control A says 50 Hz,
// six when it says 60 Hz (so a PAL machine set for 60 Hz runs five sixths as fast).
TEST_F(CiaTest, TheTimeOfDayCountsTenthsFromTheMainsPulses) {
  struct Case {
    uint8_t controlA;
    uint64_t at;
    Clock expected;
  };
  const Case cases[] = {
      {Cia::kTodFiftyHertz, kTenth - 1, {0x01, 0x00, 0x00, 0x0}},
      {Cia::kTodFiftyHertz, kTenth, {0x01, 0x00, 0x00, 0x1}},
      {Cia::kTodFiftyHertz, kSecond - 1, {0x01, 0x00, 0x00, 0x9}},
      {Cia::kTodFiftyHertz, kSecond, {0x01, 0x00, 0x01, 0x0}},
      {Cia::kTodFiftyHertz, 75 * kSecond, {0x01, 0x01, 0x15, 0x0}},
      {Cia::kTodFiftyHertz, 3600 * kSecond + 5 * kTenth, {0x02, 0x00, 0x00, 0x5}},
      {0x00, kSecond, {0x01, 0x00, 0x00, 0x8}},
      {0x00, 6 * kSecond, {0x01, 0x00, 0x05, 0x0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    cia.reset(0);
    cia.write(Cia::kCra, c.controlA, 0);
    EXPECT_EQ(clock(c.at), c.expected);
  }
}

TEST_F(CiaTest, TheHoursTurnAtTwelveAndSwitchAmAndPm) {
  struct Case {
    Clock from, to;  // one tenth apart
  };
  const Case cases[] = {
      {{0x11, 0x59, 0x59, 0x9}, {0x92, 0x00, 0x00, 0x0}},  // 11:59:59.9 AM to 12 PM
      {{0x92, 0x59, 0x59, 0x9}, {0x81, 0x00, 0x00, 0x0}},  // 12 PM to 1 PM
      {{0x91, 0x59, 0x59, 0x9}, {0x12, 0x00, 0x00, 0x0}},  // 11 PM to 12 AM
      {{0x09, 0x59, 0x59, 0x9}, {0x10, 0x00, 0x00, 0x0}},
      {{0x05, 0x19, 0x09, 0x9}, {0x05, 0x19, 0x10, 0x0}},
  };
  cia.write(Cia::kCra, Cia::kTodFiftyHertz, 0);
  uint64_t now = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from);
    setClock(c.from, now);  // the tenths write starts a fresh tenth
    EXPECT_EQ(clock(now + kTenth + 10), c.to);
    now += 2 * kTenth + 10;
  }
}

TEST_F(CiaTest, ReadingHoursHoldsTheTimeUntilTenthsAndWritingHoursStopsTheClock) {
  cia.write(Cia::kCra, Cia::kTodFiftyHertz, 0);
  EXPECT_EQ(cia.read(Cia::kTodHr, kSecond - 1), 0x01);    // at 1:00:00.9
  EXPECT_EQ(cia.read(Cia::kTodSec, 3 * kSecond), 0x00);   // held
  EXPECT_EQ(cia.read(Cia::kTod10ths, 3 * kSecond), 0x9);  // held, and now let go
  EXPECT_EQ(cia.read(Cia::kTodSec, 3 * kSecond), 0x03);
  EXPECT_EQ(cia.read(Cia::kTod10ths, 3 * kSecond), 0x0);

  // 3 PM, and the clock stops three pulses into a tenth.
  cia.write(Cia::kTodHr, 0x83, 4 * kSecond + 3 * kPulse);
  cia.write(Cia::kTodMin, 0x7F, 4 * kSecond + 3 * kPulse);  // only the register's bits are kept
  EXPECT_EQ(clock(9 * kSecond), (Clock{0x83, 0x7F, 0x04, 0x0}));
  cia.write(Cia::kTodMin, 0x30, 9 * kSecond);
  cia.write(Cia::kTod10ths, 0x05, 9 * kSecond);  // runs again from here, a fresh tenth
  EXPECT_EQ(clock(9 * kSecond + 4 * kPulse), (Clock{0x83, 0x30, 0x04, 0x5}));
  EXPECT_EQ(clock(9 * kSecond + 5 * kTenth), (Clock{0x83, 0x30, 0x05, 0x0}));
}

TEST_F(CiaTest, TheAlarmFlagsItsTimeAndInterruptsWhenUnmasked) {
  cia.write(Cia::kCra, Cia::kTodFiftyHertz, 0);
  cia.write(Cia::kCrb, Cia::kTodWritesAlarm, 0);
  setClock({0x01, 0x00, 0x02, 0x3}, 0);  // the alarm at 1:00:02.3
  cia.write(Cia::kCrb, 0, 0);
  EXPECT_EQ(clock(0), (Clock{0x01, 0x00, 0x00, 0x0}));  // reads give the time, not the alarm
  EXPECT_EQ(cia.nextInterrupt(), kNever);               // masked: nothing to wake for
  EXPECT_EQ(cia.read(Cia::kIcr, tenths(23) - 1), 0x00);
  EXPECT_EQ(cia.read(Cia::kIcr, tenths(23)), Cia::kAlarmInterrupt);

  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kAlarmInterrupt, tenths(30));
  setClock({0x01, 0x00, 0x02, 0x0}, tenths(30));  // 0.3 s to the alarm
  uint64_t wakeUps = 0;
  uint64_t now = tenths(30);
  while (!lines.irqHeld()) {
    now = cia.nextInterrupt();
    ASSERT_LT(now, tenths(40));
    cia.advance(now);
    ++wakeUps;
  }
  EXPECT_EQ(now, tenths(33) + 1);  // the line rises a cycle after the flag
  EXPECT_EQ(wakeUps, 3u);
  EXPECT_EQ(cia.read(Cia::kIcr, now), Cia::kInterruptSet | Cia::kAlarmInterrupt);
  EXPECT_FALSE(lines.irqHeld());
}

TEST_F(CiaTest, RegistersRepeatEverySixteenAddresses) {
  cia.write(0xF2, 0xAB, 0);  // DDRA through a mirror
  EXPECT_EQ(cia.read(Cia::kDdra, 0), 0xAB);
  EXPECT_EQ(cia.read(0x32, 0), 0xAB);
}

}  // namespace
}  // namespace tamo::c64

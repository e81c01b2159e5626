#include "c64/cia.h"

#include <gtest/gtest.h>

namespace tamo::c64 {
namespace {

constexpr uint8_t kStartContinuous = Cia::kStart;
constexpr uint8_t kStartOneShot = Cia::kStart | Cia::kOneShot;
constexpr uint8_t kCountTimerA = 0x40;  // timer B's input: timer A's underflows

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
  void setLatch(uint8_t lowRegister, uint16_t latch, uint64_t now) {
    cia.write(lowRegister, static_cast<uint8_t>(latch), now);
    cia.write(lowRegister + 1, static_cast<uint8_t>(latch >> 8), now);
  }

  InterruptLines lines;
  Cia cia{lines, InterruptLines::kCia1, Cia::Line::kIrq};
};

TEST_F(CiaTest, AContinuousTimerCountsEveryCycleAndReloadsAfterZero) {
  setLatch(Cia::kTaLo, 10, 0);
  cia.write(Cia::kCra, kStartContinuous, 0);
  // The count runs 10 ... 0 and underflows on the next cycle: a period of latch + 1.
  struct Sample {
    uint64_t at;
    uint16_t counter;
  };
  for (const Sample s : {Sample{5, 5}, Sample{10, 0}, Sample{11, 10}, Sample{21, 0}, Sample{22, 10},
                         Sample{1099, 0}, Sample{1100, 10}}) {
    EXPECT_EQ(timerA(s.at), s.counter) << "at cycle " << s.at;
  }
  EXPECT_EQ(cia.read(Cia::kCra, 1101) & Cia::kStart, Cia::kStart);
}

TEST_F(CiaTest, AOneShotTimerStopsAtItsUnderflowWithTheLatchLoaded) {
  setLatch(Cia::kTaLo, 3, 100);
  cia.write(Cia::kCra, kStartOneShot, 100);
  EXPECT_EQ(timerA(103), 0);
  EXPECT_EQ(cia.read(Cia::kIcr, 103), 0x00);
  EXPECT_EQ(timerA(104), 3);
  EXPECT_EQ(cia.read(Cia::kCra, 104) & Cia::kStart, 0);
  EXPECT_EQ(timerA(5000), 3);
  EXPECT_EQ(cia.read(Cia::kIcr, 5000), Cia::kTimerAInterrupt);  // flagged once, masked
}

TEST_F(CiaTest, LatchWritesLoadOnlyAStoppedTimerUnlessForced) {
  setLatch(Cia::kTaLo, 0x1234, 0);
  EXPECT_EQ(timerA(0), 0x1234);  // stopped: the high byte loads the counter
  cia.write(Cia::kCra, kStartContinuous, 0);
  setLatch(Cia::kTaLo, 0x0100, 4);
  EXPECT_EQ(timerA(4), 0x1230);  // running: only the latch changed
  cia.write(Cia::kCra, kStartContinuous | Cia::kForceLoad, 6);
  EXPECT_EQ(timerA(6), 0x0100);
  EXPECT_EQ(cia.read(Cia::kCra, 6), kStartContinuous);  // the load bit is a strobe
  cia.write(Cia::kCra, 0, 16);                          // stop: the count holds
  EXPECT_EQ(timerA(1000), 0x00F6);
}

TEST_F(CiaTest, TheMaskDecidesWhichFlagsRaiseTheLineAndAReadClearsThem) {
  setLatch(Cia::kTaLo, 9, 0);
  cia.write(Cia::kCra, kStartContinuous, 0);
  cia.advance(10);
  EXPECT_FALSE(lines.irqHeld());  // flagged but masked
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 12);
  EXPECT_TRUE(lines.irqHeld());  // unmasking a set flag raises the line at once
  EXPECT_EQ(cia.interruptMask(), Cia::kTimerAInterrupt);
  EXPECT_EQ(cia.read(Cia::kIcr, 13), Cia::kInterruptSet | Cia::kTimerAInterrupt);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_EQ(cia.read(Cia::kIcr, 14), 0x00);
  EXPECT_EQ(cia.nextInterrupt(), 20u);
  cia.advance(20);
  EXPECT_TRUE(lines.irqHeld());
  cia.write(Cia::kIcr, Cia::kTimerAInterrupt, 21);  // bit 7 clear: the bit is masked off
  EXPECT_EQ(cia.interruptMask(), 0);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_EQ(cia.nextInterrupt(), kNever);
}

TEST_F(CiaTest, TimerBCountsCyclesOrTimerAUnderflows) {
  setLatch(Cia::kTaLo, 9, 0);  // underflows at 10, 20, 30 ...
  setLatch(Cia::kTbLo, 2, 0);
  cia.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerBInterrupt, 0);
  cia.write(Cia::kCra, kStartContinuous, 0);
  cia.write(Cia::kCrb, kStartContinuous | kCountTimerA, 0);
  EXPECT_EQ(cia.nextInterrupt(), 30u);
  EXPECT_EQ(timerB(25), 0);
  EXPECT_FALSE(lines.irqHeld());
  cia.advance(30);
  EXPECT_TRUE(lines.irqHeld());
  EXPECT_EQ(timerB(30), 2);
  EXPECT_EQ(cia.read(Cia::kIcr, 30),
            Cia::kInterruptSet | Cia::kTimerAInterrupt | Cia::kTimerBInterrupt);

  cia.write(Cia::kCrb, kStartContinuous | Cia::kForceLoad, 30);  // now counting cycles
  EXPECT_EQ(cia.nextInterrupt(), 33u);
  EXPECT_EQ(timerB(32), 0);
}

TEST(CiaNmiTest, TheSecondChipRaisesOneNmiPerEdge) {
  InterruptLines lines;
  Cia cia2(lines, InterruptLines::kCia2, Cia::Line::kNmi);
  cia2.reset(0);
  cia2.write(Cia::kTaLo, 4, 0);
  cia2.write(Cia::kTaHi, 0, 0);
  cia2.write(Cia::kIcr, Cia::kInterruptSet | Cia::kTimerAInterrupt, 0);
  cia2.write(Cia::kCra, kStartContinuous, 0);
  cia2.advance(5);
  EXPECT_FALSE(lines.irqHeld());
  EXPECT_TRUE(lines.nmiPending());
  lines.acknowledgeNmi();
  cia2.advance(10);  // the line is still held: no new edge
  EXPECT_FALSE(lines.nmiPending());
  cia2.read(Cia::kIcr, 11);
  cia2.advance(15);
  EXPECT_TRUE(lines.nmiPending());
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

TEST_F(CiaTest, RegistersRepeatEverySixteenAddresses) {
  cia.write(0xF2, 0xAB, 0);  // DDRA through a mirror
  EXPECT_EQ(cia.read(Cia::kDdra, 0), 0xAB);
  EXPECT_EQ(cia.read(0x32, 0), 0xAB);
}

}  // namespace
}  // namespace tamo::c64

// The CIA timer countdown and the end-of-frame interrupt.
#include <gtest/gtest.h>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

// Checks two parts of the machine's timing: the countdown of two timers, kept in memory as low and
// high byte, and the interrupt entry at the end of a frame. The timer tests write both pairs, tick
// directly or through whole passes, and read them back as 16-bit numbers. The interrupt tests set
// sp, PC and flags before the call, because the pushed bytes and their places on the stack page
// follow from these, and the new PC from the vector cells.
class CiaTickTest : public MachineTest {
 protected:
  void setTimers(uint16_t a, uint16_t b) {
    m.mem[cell::kTimerA] = a & 0xFF;
    m.mem[cell::kTimerA + 1] = a >> 8;
    m.mem[cell::kTimerB] = b & 0xFF;
    m.mem[cell::kTimerB + 1] = b >> 8;
  }
  uint16_t timerA() const { return m.mem[cell::kTimerA] | m.mem[cell::kTimerA + 1] << 8; }
  uint16_t timerB() const { return m.mem[cell::kTimerB] | m.mem[cell::kTimerB + 1] << 8; }
};

TEST_F(CiaTickTest, EachTimerCountsDownOneAsA16BitNumber) {
  struct Case {
    uint16_t a, b, aAfter, bAfter;
  };
  // The values force a borrow from the high byte: 0x1000 must become 0x0FFF and 0x0100 must become
  // 0x00FF, while 0x0000 wraps to 0xFFFF.
  for (const Case& c : {Case{0x0000, 0x0000, 0xFFFF, 0xFFFF}, Case{0x1000, 0x0000, 0x0FFF, 0xFFFF},
                        Case{0x1005, 0x1000, 0x1004, 0x0FFF}, Case{0x0001, 0x0100, 0x0000, 0x00FF},
                        Case{0xFFFF, 0x1005, 0xFFFE, 0x1004}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
    setTimers(c.a, c.b);
    m.ciatick();
    EXPECT_EQ(timerA(), c.aAfter);
    EXPECT_EQ(timerB(), c.bAfter);
  }
}

TEST_F(CiaTickTest, TouchesNoOtherCell) {
  setTimers(0x0000, 0x0000);
  for (int32_t address = 0xDC00; address < 0xDC10; ++address) {
    if (address < cell::kTimerA || address > cell::kTimerB + 1) m.mem[address] = 0x5A;
  }
  m.ciatick();
  for (int32_t address = 0xDC00; address < 0xDC10; ++address) {
    if (address < cell::kTimerA || address > cell::kTimerB + 1) {
      EXPECT_EQ(m.mem[address], 0x5A);
    }
  }
}

TEST_F(CiaTickTest, CountsOncePerPassWhateverThePassTook) {
  runFrom({0x1E, 0x40, 0x20, 0xEA});  // 7 cycles, then none
  // Two passes take 2 off each timer, 0x0100 to 0x00FE, although the first instruction alone used
  // 7 cycles.
  setTimers(0x0100, 0x0002);
  m.runPass();
  m.runPass();
  EXPECT_EQ(timerA(), 0x00FE);
  EXPECT_EQ(timerB(), 0x0000);
}

class FrameInterruptTest : public MachineTest {};

TEST_F(FrameInterruptTest, PushesReturnAddressAndStatusThenEntersTheVector) {
  m.sp = 0xFF;
  m.PC = 0xE5CD;
  setFlags(m, kN | kC);
  m.mem[cell::kInterruptVector] = 0x47;
  m.mem[cell::kInterruptVector + 1] = 0xFE;

  m.frameinterrupt();

  EXPECT_EQ(m.mem[0x01FF], 0xE5);
  EXPECT_EQ(m.mem[0x01FE], 0xCD);
  // 0xA1 is N (0x80) and C (0x01) with bit 5 (0x20), which is set in the pushed byte although no
  // flag stands for it.
  EXPECT_EQ(m.mem[0x01FD], 0xA1);
  EXPECT_EQ(m.sp, 0xFC);
  EXPECT_EQ(m.PC, 0xFE47);
  EXPECT_EQ(m.address, 0xFE47);
}

TEST_F(FrameInterruptTest, StackPointerWrapsWithinPageOne) {
  // The address goes to 0x0101 and 0x0100, then sp wraps from 0x00 to 0xFF and the status lands at
  // 0x01FF.
  m.sp = 0x01;
  m.PC = 0x1234;
  m.frameinterrupt();
  EXPECT_EQ(m.mem[0x0101], 0x12);
  EXPECT_EQ(m.mem[0x0100], 0x34);
  EXPECT_EQ(m.mem[0x01FF], 0x20);
  EXPECT_EQ(m.sp, 0xFE);
}

TEST_F(FrameInterruptTest, PushesBAsItStandsAndChangesNoFlagOrCycles) {
  for (const uint8_t flags : {uint8_t{kB}, uint8_t{0}, uint8_t{kAllFlags & ~kI}}) {
    SCOPED_TRACE(flagText(flags));
    m.sp = 0xFF;
    m.PC = kCodeAt;
    setFlags(m, flags);
    m.cycles = 17;
    m.frameinterrupt();
    EXPECT_EQ(m.mem[0x01FD], flags | 0x20);
    EXPECT_EQ(flagsOf(m), flags);
    EXPECT_EQ(m.cycles, 17);
  }
}

TEST_F(FrameInterruptTest, AfterBrkThePushedStatusHasBit4Set) {
  runFrom({0x00});
  m.step();
  m.sp = 0xFF;
  m.frameinterrupt();
  EXPECT_EQ(m.mem[0x01FD] & 0x10, 0x10);
}

TEST_F(FrameInterruptTest, FollowsAVectorTheProgramChanged) {
  m.mem[cell::kInterruptVector] = 0x00;
  m.mem[cell::kInterruptVector + 1] = 0xC1;
  m.PC = kCodeAt;
  m.frameinterrupt();
  EXPECT_EQ(m.PC, 0xC100);
}

TEST_F(FrameInterruptTest, RtiReturnsToTheInterruptedInstruction) {
  runFrom({0xE8});
  placeCode(m, 0xC100, {0x40});  // RTI
  m.mem[cell::kInterruptVector] = 0x00;
  m.mem[cell::kInterruptVector + 1] = 0xC1;
  setFlags(m, kC | kZ);
  m.frameinterrupt();
  // Different flags before RTI prove that it takes C and Z back from the stack.
  setFlags(m, kN | kI);
  m.step();
  EXPECT_EQ(m.PC, kCodeAt);
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(flagsOf(m), kC | kZ);
}

}  // namespace
}  // namespace tamo::test

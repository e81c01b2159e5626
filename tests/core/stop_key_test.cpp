// RUN/STOP and RESTORE as the stock ROM set meets them in this machine: the frame interrupt
// enters the ROM's NMI code, which scans the STOP key into $91 from $DC01 and makes the warm
// start when its STOP test finds the key down; BASIC runs the same STOP test between
// statements. The fixture below plays both parts.
#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"

namespace tamo::test {
namespace {

constexpr int32_t kLoop = 0xC000;
constexpr int32_t kBreakMark = 0x0401;  // set by the loop when its STOP test finds the key
constexpr int32_t kWarmMark = 0x0400;   // set by the NMI code when it makes the warm start
constexpr int32_t kLoopCount = 0x02;
constexpr int32_t kEmptiesBuffer = kLoop + 14;  // STA $C6 after the break

// $FE47: LDA $DC01; BPL +2; STA $91 (the scan: a negative column byte means no STOP key);
// LDA $91; CMP #$7F; BNE out; INC warm mark; out: RTI
const std::vector<uint8_t> kNmiCode = {0xAD, 0x01, 0xDC, 0x10, 0x02, 0x85, 0x91, 0xA5, 0x91,
                                       0xC9, 0x7F, 0xD0, 0x03, 0xEE, 0x00, 0x04, 0x40};
// CLI; loop: INC $02; LDA $91; CMP #$7F; BNE loop; INC break mark; STA $C6 with 0; JMP idle
const std::vector<uint8_t> kBasicLoop = {0x58, 0xE6, 0x02, 0xA5, 0x91, 0xC9, 0x7F, 0xD0, 0xF8, 0xEE,
                                         0x01, 0x04, 0xA9, 0x00, 0x85, 0xC6, 0x4C, 0x10, 0xC0};

class StopKeyTest : public MachineTest {
 protected:
  StopKeyTest() {
    placeCode(m, cell::kFrameInterrupt, kNmiCode);
    placeCode(m, cell::kNmiVector, {0x47, 0xFE});
    runFrom(kLoop, kBasicLoop);
    m.mem[cell::kKeyboardColumns] = 0x99;  // no key: the scan stores it in $91
    m.runFrames(2);
  }

  // Presses `key` in the event pump of the next frame end.
  void pressAtNextFrameEnd(C64Key key) {
    toolkit.onEvents = [this, key] {
      m.pressKey(key);
      toolkit.onEvents = nullptr;
    };
    m.runFrames(1);
  }

  static constexpr C64Key kStop{C64Key::Kind::kStop, kStopCode};
  static constexpr C64Key kRestore{C64Key::Kind::kRestore, 0};
};

TEST_F(StopKeyTest, StopBreaksTheProgramWithoutTheWarmStart) {
  ASSERT_EQ(m.mem[kBreakMark], 0);
  pressAtNextFrameEnd(kStop);
  m.runFrames(2);
  EXPECT_EQ(m.mem[kBreakMark], 1);
  EXPECT_EQ(m.mem[kWarmMark], 0) << "the NMI code found the key down";
  EXPECT_EQ(m.stopHeldFrames, 0) << "released once its code was taken";
  EXPECT_EQ(m.mem[cell::kStopKeyRow], 0x99) << "the scan's value again";
  const uint8_t counted = m.mem[kLoopCount];
  m.runFrames(3);
  EXPECT_EQ(m.mem[kLoopCount], counted) << "the loop stays stopped";
}

// Keys typed right after RUN/STOP, one a frame end as --type types them: the key is let go
// as soon as the program has taken it, so the next command does not find it held.
TEST_F(StopKeyTest, KeysTypedAfterStopDoNotKeepItHeld) {
  pressAtNextFrameEnd(kStop);
  toolkit.onEvents = [this] { m.pressKey(C64Key::typing('L')); };
  m.runFrames(2);
  EXPECT_EQ(m.mem[kBreakMark], 1);
  EXPECT_EQ(m.stopHeldFrames, 0) << "held while keys came after it";
  EXPECT_NE(m.mem[cell::kStopKeyRow], 0x7F);
  toolkit.onEvents = nullptr;
}

TEST_F(StopKeyTest, StopPutsItsCodeIntoTheKeyboardBuffer) {
  placeCode(m, kEmptiesBuffer, {0xEA, 0xEA});  // NOP NOP: the buffer is kept
  pressAtNextFrameEnd(kStop);
  EXPECT_EQ(m.mem[cell::kKeyCount], 1);
  EXPECT_EQ(m.mem[cell::kKeyBuffer], kStopCode);
  m.runFrames(20);
  EXPECT_EQ(m.stopHeldFrames, 0) << "held for a while only";
}

TEST_F(StopKeyTest, StopWithAColumnByteThatLooksPressedStillBreaksOnly) {
  m.mem[cell::kKeyboardColumns] = 0x00;  // the scan leaves $91 alone
  pressAtNextFrameEnd(kStop);
  m.runFrames(2);
  EXPECT_EQ(m.mem[kBreakMark], 1);
  EXPECT_EQ(m.mem[kWarmMark], 0);
}

TEST_F(StopKeyTest, RestoreAloneRaisesTheNmiAndReturns) {
  toolkit.onEvents = [this] {
    const uint8_t stack = m.sp;
    m.pressKey(kRestore);
    EXPECT_EQ(m.PC, cell::kFrameInterrupt);
    EXPECT_EQ(m.Iflag, 1);
    EXPECT_EQ(m.sp, static_cast<uint8_t>(stack - 3));
    EXPECT_EQ(m.mem[cell::kStack + m.sp + 1] & 0x30, 0x20) << "pushed without the B bit";
    toolkit.onEvents = nullptr;
  };
  m.runFrames(1);
  const uint8_t counted = m.mem[kLoopCount];
  m.runFrames(2);
  EXPECT_EQ(m.mem[kWarmMark], 0);
  EXPECT_EQ(m.mem[kBreakMark], 0);
  EXPECT_NE(m.mem[kLoopCount], counted) << "the loop goes on after the NMI";
}

TEST_F(StopKeyTest, StopWithRestoreMakesTheWarmStart) {
  pressAtNextFrameEnd(kStop);
  pressAtNextFrameEnd(kRestore);
  m.runFrames(2);
  EXPECT_EQ(m.mem[kWarmMark], 1);
  m.runFrames(20);
  EXPECT_EQ(m.stopHeldFrames, 0);
  EXPECT_EQ(m.mem[cell::kKeyboardColumns], 0x99) << "the column byte is given back";
}

}  // namespace
}  // namespace tamo::test

// Typed keys: the keyboard buffer filled in order, the queue for a full buffer, the letter
// and delete codes, and the reset key.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "tests/support/cpu_case.h"

namespace tamo::test {
namespace {

// Follows a typed key into the keyboard buffer in the machine's memory. keyPress stores the key,
// in the machine's code, behind those already counted; if the buffer is full, interrupts are off
// or other keys wait, the key joins the end of pendingKeys, and feedKeyboardBuffer or a frame end
// moves it on in order. The reset key also resets the processor at once and restarts a halted one,
// which drops other keys. The tests write the count and size cells themselves, in place of the
// KERNAL.
class KeyHandlerTest : public MachineTest {
 protected:
  // Reads the cells whatever the key count says, so bytes of keys already taken still show.
  std::vector<uint8_t> buffer(int count) const {
    return {m.mem.begin() + cell::kKeyBuffer, m.mem.begin() + cell::kKeyBuffer + count};
  }
  uint8_t keyCount() const { return m.mem[cell::kKeyCount]; }
  // The KERNAL taking every key out of its buffer.
  void drainBuffer() { m.mem[cell::kKeyCount] = 0; }
  void setBufferSize(uint8_t size) { m.mem[cell::kKeyBufferSize] = size; }
};

TEST_F(KeyHandlerTest, KeysFillTheBufferInTheOrderTyped) {
  m.keyPress('A');
  m.keyPress('B');
  EXPECT_EQ(buffer(2), (std::vector<uint8_t>{'A', 'B'}));
  EXPECT_EQ(keyCount(), 2);
  EXPECT_TRUE(m.pendingKeys.empty());
}

TEST_F(KeyHandlerTest, AKeyGoesBehindTheKeysAlreadyWaiting) {
  m.mem[cell::kKeyCount] = 3;
  m.keyPress('Q');
  EXPECT_EQ(m.mem[cell::kKeyBuffer + 3], 'Q');
  EXPECT_EQ(m.mem[cell::kKeyBuffer], 0);
  EXPECT_EQ(keyCount(), 4);
}

TEST_F(KeyHandlerTest, BufferSizeComesFromItsCellWithTenAsTheLimit) {
  struct Case {
    uint8_t sizeCell;
    int capacity;
  };
  // Size 0 and sizes above 10 count as 10. Each case types 2 keys too many: with size 4, '0' to
  // '3' go in while '4' and '5' wait.
  for (const Case& c :
       {Case{0, 10}, Case{1, 1}, Case{4, 4}, Case{10, 10}, Case{11, 10}, Case{255, 10}}) {
    SCOPED_TRACE(testing::Message() << "size cell " << int{c.sizeCell});
    // Clears beyond the tenth cell too, so that the check just behind a full buffer starts from 0.
    std::fill(m.mem.begin() + cell::kKeyBuffer, m.mem.begin() + cell::kKeyBuffer + 12, 0);
    drainBuffer();
    m.pendingKeys.clear();
    setBufferSize(c.sizeCell);

    for (int i = 0; i < c.capacity + 2; ++i) m.keyPress(static_cast<uint16_t>('0' + i));

    EXPECT_EQ(keyCount(), c.capacity);
    EXPECT_EQ(m.mem[cell::kKeyBuffer + c.capacity - 1], '0' + c.capacity - 1);
    EXPECT_EQ(m.mem[cell::kKeyBuffer + c.capacity], 0) << "nothing written past the buffer";
    EXPECT_EQ(m.pendingKeys.size(), 2u);
  }
}

// The KERNAL moves its buffer down with interrupts off; a key arriving in the middle of
// that would be lost, so keys wait until interrupts are on again.
TEST_F(KeyHandlerTest, KeysWaitWhileInterruptsAreOff) {
  m.Iflag = 1;
  m.keyPress('A');
  m.keyPress('B');
  EXPECT_EQ(keyCount(), 0);
  EXPECT_EQ(m.pendingKeys, (std::deque<uint16_t>{'A', 'B'}));

  m.Iflag = 0;
  m.feedKeyboardBuffer();
  EXPECT_EQ(buffer(2), (std::vector<uint8_t>{'A', 'B'}));
  EXPECT_TRUE(m.pendingKeys.empty());
}

TEST_F(KeyHandlerTest, TheResetKeyGoesInAtOnceEvenWithInterruptsOff) {
  m.Iflag = 1;
  m.keyPress(kResetKey);
  // The reset clears I, so the key itself is not held back as a letter would be.
  EXPECT_EQ(m.Iflag, 0);
  EXPECT_EQ(m.mem[cell::kKeyBuffer], kResetKey);
  EXPECT_EQ(keyCount(), 1);
}

TEST_F(KeyHandlerTest, AFullCountDoesNotWrapButQueues) {
  // 255 is far above the capacity and counts as full; adding one to this 8-bit cell would wrap it
  // to 0 and lose the count.
  m.mem[cell::kKeyCount] = 255;
  m.keyPress('A');
  EXPECT_EQ(keyCount(), 255);
  EXPECT_EQ(m.pendingKeys.size(), 1u);
}

TEST_F(KeyHandlerTest, QueuedKeysGoInAtTheNextFrameEndInOrder) {
  setBufferSize(2);
  for (const char key : {'A', 'B', 'C', 'D', 'E'}) m.keyPress(key);
  ASSERT_EQ(buffer(2), (std::vector<uint8_t>{'A', 'B'}));
  drainBuffer();
  // A key typed while others wait goes behind them.
  toolkit.onEvents = [&] { m.keyPress('F'); };
  // CLV adds cycles, which NOP does not, so the pass can carry the machine over the frame end.
  runFrom({0xB8});
  prepareFrameEnd();

  m.runPass();

  EXPECT_EQ(buffer(2), (std::vector<uint8_t>{'C', 'D'}));
  EXPECT_EQ(keyCount(), 2);
  EXPECT_EQ(m.pendingKeys, (std::deque<uint16_t>{'E', 'F'}));
}

TEST_F(KeyHandlerTest, FeedingMovesWaitingKeysWhileThereIsRoom) {
  setBufferSize(3);
  for (const char key : {'A', 'B', 'C', 'D', 'E'}) m.keyPress(key);
  m.mem[cell::kKeyCount] = 1;  // the KERNAL took two keys
  m.feedKeyboardBuffer();
  // A stays in its cell because just the count was changed; D and E go into the second and third
  // cells, over B and C.
  EXPECT_EQ(buffer(3), (std::vector<uint8_t>{'A', 'D', 'E'}));
  EXPECT_EQ(keyCount(), 3);
  EXPECT_TRUE(m.pendingKeys.empty());
}

TEST_F(KeyHandlerTest, HostCodesBecomeTheMachinesCodes) {
  struct Case {
    uint16_t typed;
    uint8_t stored;
  };
  for (const Case& c : {Case{'a', 65}, Case{'m', 77}, Case{'z', 90}, Case{'A', 65}, Case{'Z', 90},
                        Case{8, 20}, Case{13, 13}, Case{' ', 32}, Case{'0', 48}, Case{'@', 64},
                        Case{'{', 123}, Case{'~', 126}, Case{20, 20}}) {
    SCOPED_TRACE(c.typed);
    drainBuffer();
    m.keyPress(c.typed);
    EXPECT_EQ(m.mem[cell::kKeyBuffer], c.stored);
  }
}

TEST_F(KeyHandlerTest, TypedTextGoesInWithReturnForNewline) {
  m.typeText("ab\nc");
  m.feedKeyboardBuffer();
  EXPECT_EQ(buffer(4), (std::vector<uint8_t>{65, 66, 13, 67}));
  EXPECT_EQ(keyCount(), 4);
}

TEST_F(KeyHandlerTest, ResetKeyResetsTheProcessorAndIsStoredLikeAnyKey) {
  runFrom({0xEA});
  m.Accumulator = 1;
  m.Xreg = 2;
  m.Yreg = 3;
  m.sp = 0x80;
  setFlags(m, kAllFlags);
  m.cpustat = 0xFF;
  m.cycles = 17;
  m.mem[cell::kRasterLine] = 55;
  m.mem[0x2000] = 9;
  m.mem[0x0180] = 0x44;
  m.mem[cell::kKeyCount] = 1;

  // Registers and flags are reset, but the cycle count, the raster line and the memory checked
  // here, stack page included, stay as they are. The key count of 1 puts the 96 into the second
  // cell.
  m.keyPress(kResetKey);

  EXPECT_EQ(m.PC, 0xFCE2);
  EXPECT_EQ(m.sp, 0xFF);
  EXPECT_EQ(flagsOf(m), 0);
  EXPECT_EQ(m.cpustat, 0);
  EXPECT_EQ(m.Accumulator, 0);
  EXPECT_EQ(m.Xreg, 0);
  EXPECT_EQ(m.Yreg, 0);
  EXPECT_EQ(m.LogicalFlag, 1);
  EXPECT_EQ(m.cycles, 17);
  EXPECT_EQ(m.mem[cell::kRasterLine], 55);
  EXPECT_EQ(m.mem[0x2000], 9);
  EXPECT_EQ(m.mem[0x0180], 0x44);
  EXPECT_EQ(m.mem[cell::kKeyBuffer + 1], 96);
  EXPECT_EQ(keyCount(), 2);
}

TEST_F(KeyHandlerTest, ResetKeyIntoAFullBufferStillResetsAtOnce) {
  setBufferSize(1);
  m.keyPress('A');
  // PC starts elsewhere so that the jump to the reset entry shows, although the key itself has to
  // wait.
  m.PC = kCodeAt;
  m.keyPress(kResetKey);
  EXPECT_EQ(m.PC, 0xFCE2);
  EXPECT_EQ(m.pendingKeys, (std::deque<uint16_t>{96}));
}

// A halted processor reads no keys: Returns typed at a frozen screen, or what was still
// waiting from a paste, must not all arrive after the reset as a burst of commands.
TEST_F(KeyHandlerTest, KeysTypedIntoAHaltedMachineAreDroppedAndTheResetStartsAfresh) {
  setBufferSize(1);
  runFrom({0x02});  // an opcode without a handler
  m.keyPress('A');
  m.keyPress('B');  // waits: the buffer is full
  m.runPass();
  ASSERT_EQ(m.runState, RunState::kHalted);

  m.keyPress(13);
  m.keyPress('C');
  EXPECT_EQ(m.pendingKeys, (std::deque<uint16_t>{'B'}));
  EXPECT_EQ(keyCount(), 1);

  // The reset throws out the B still waiting, but A fills the one-byte buffer, so 96 has to wait
  // in B's place.
  m.keyPress(kResetKey);
  EXPECT_EQ(m.runState, RunState::kRunning);
  EXPECT_EQ(m.pendingKeys, (std::deque<uint16_t>{96}));
  drainBuffer();
  m.feedKeyboardBuffer();
  EXPECT_EQ(buffer(1), std::vector<uint8_t>{96});
  // The buffer is full with the 96, so an accepted Return shows up in pendingKeys.
  m.keyPress(13);
  EXPECT_EQ(m.pendingKeys, std::deque<uint16_t>{13}) << "keys go in again after the reset";
}

TEST_F(KeyHandlerTest, ResetKeyAtAFrameEndIsFollowedByTheFrameInterrupt) {
  runFrom({0xB8});
  prepareFrameEnd();
  m.Iflag = 1;
  m.Bflag = 1;
  toolkit.onEvents = [&] { m.keyPress(kResetKey); };

  m.runPass();

  EXPECT_EQ(m.mem[0x01FF], 0xFC);
  EXPECT_EQ(m.mem[0x01FE], 0xE2);
  EXPECT_EQ(m.mem[0x01FD], 0x20);
  EXPECT_EQ(m.sp, 0xFC);
  EXPECT_EQ(m.PC, cell::kFrameInterrupt);
  EXPECT_EQ(m.mem[cell::kKeyBuffer], 96);
}

}  // namespace
}  // namespace tamo::test

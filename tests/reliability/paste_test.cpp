// A long paste into the built-in monitor: 10,000 keys queued at once reach the emulated
// machine in order, none lost, while the keyboard buffer drains ten at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/roms/booted_machine.h"

namespace tamo::test {
namespace {

// 1,000 store commands of ten keys each; command i stores valueOf(i) at $2000 + i.
constexpr int kCommands = 1000;
constexpr int kKeysPerCommand = 10;
constexpr int kFirstCell = 0x2000;
constexpr int kAreaEnd = 0x3000;         // the cells after the last one stay untouched
constexpr uint64_t kFrameLimit = 10000;  // about 2,600 are needed

// Never 0, the cells' value after start-up, and different for neighbouring commands.
uint8_t valueOf(int index) {
  return static_cast<uint8_t>(1 + index * 97 % 255);
}

// ": 2ABC 5A" without its Return.
std::string storeCommand(int index) {
  char text[16];
  std::snprintf(text, sizeof text, ": %04X %02X", kFirstCell + index, valueOf(index));
  return text;
}

class PasteTest : public ::testing::Test, public BootedMachine {
 protected:
  // Counts the commands whose cells hold their values; fails unless these are the first
  // ones, so a command that ran early or stored a wrong value is caught.
  ::testing::AssertionResult firstCommandsStored(int& stored) const {
    stored = 0;
    while (stored < kCommands && machine.mem[kFirstCell + stored] == valueOf(stored)) ++stored;
    for (int later = stored; later < kCommands; ++later) {
      if (machine.mem[kFirstCell + later] != 0) {
        return ::testing::AssertionFailure()
               << "command " << later << " stored before command " << stored;
      }
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(PasteTest, TenThousandKeysTypedAtOnceAllArriveInOrder) {
  ASSERT_TRUE(runUntilWaiting());
  std::string text;
  for (int i = 0; i < kCommands; ++i) text += storeCommand(i) + "\n";
  ASSERT_EQ(text.size(), size_t{kCommands * kKeysPerCommand});
  machine.typeText(text);

  const uint64_t firstFrame = machine.frameEnds;
  size_t waiting = machine.pendingKeys.size();
  int stored = 0;
  while (!(stored == kCommands && waitingForKey())) {
    ASSERT_LT(machine.frameEnds - firstFrame, kFrameLimit) << stored << " commands stored";
    machine.runFrames(1);
    ASSERT_EQ(machine.runState, RunState::kRunning) << toolkit.messages.front();
    ASSERT_LE(machine.pendingKeys.size(), waiting) << "the machine's queue grew";
    waiting = machine.pendingKeys.size();
    int now = 0;
    ASSERT_TRUE(firstCommandsStored(now));
    ASSERT_GE(now, stored);
    stored = now;
  }
  RecordProperty("frames", std::to_string(machine.frameEnds - firstFrame));

  EXPECT_TRUE(machine.pendingKeys.empty());
  EXPECT_EQ(machine.mem[cell::kKeyCount], 0);
  for (int address = kFirstCell + kCommands; address < kAreaEnd; ++address) {
    ASSERT_EQ(machine.mem[address], 0) << std::hex << address;
  }
  // The screen scrolled along: the last 24 commands, one a row, then the prompt.
  for (int r = 0; r < kTextRows - 1; ++r) {
    EXPECT_EQ(row(r), "> " + storeCommand(kCommands - (kTextRows - 1) + r)) << r;
  }
  EXPECT_EQ(row(kTextRows - 1), ">");
  EXPECT_EQ(machine.offTableInstructions, 0u);
  EXPECT_TRUE(toolkit.messages.empty());
}

}  // namespace
}  // namespace tamo::test

#include "ui/model_switch.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/recording_toolkit.h"

namespace tamo {
namespace {

// A kernal that loops at $FCE2 (the designed start) and at its reset vector, $E000.
RomImages loopingRoms() {
  RomImages roms{std::vector<uint8_t>(kKernalSize), std::vector<uint8_t>(kBasicSize),
                 std::vector<uint8_t>(kChargenSize)};
  const uint8_t loopAtFce2[] = {0x4C, 0xE2, 0xFC};
  std::copy(std::begin(loopAtFce2), std::end(loopAtFce2), roms.kernal.begin() + 0x1CE2);
  const uint8_t loopAtE000[] = {0x4C, 0x00, 0xE0};
  std::copy(std::begin(loopAtE000), std::end(loopAtE000), roms.kernal.begin());
  roms.kernal[0x1FFD] = 0xE0;  // reset vector $E000
  return roms;
}

// Runs the loop; in the event pump of each frame end `script` may switch or close.
class ModelSwitchTest : public ::testing::Test {
 protected:
  ModelSwitchTest() : machine(std::make_unique<Machine>(toolkit)), runner(*machine) {}

  test::RecordingToolkit toolkit;
  std::unique_ptr<Machine> machine;
  ModelSwitch runner;
};

TEST_F(ModelSwitchTest, ASwitchStartsTheOtherModelFromPowerOnAndACloseEndsTheRun) {
  runner.load(loopingRoms(), MachineKind::kDesigned);
  std::vector<std::pair<MachineKind, int32_t>> seen;  // model and PC at each pump
  uint8_t ramAfterSwitch = 0xFF;
  toolkit.onEvents = [&] {
    seen.emplace_back(runner.kind(), runner.current().programCounter());
    if (seen.size() == 1) runner.setSkipLevel(1);
    if (seen.size() == 2) {
      machine->mem[0x0400] = 0x77;
      runner.switchTo(MachineKind::kC64);
    }
    if (seen.size() == 3) {
      ramAfterSwitch = runner.hardware()->ram()[0x0400];
      EXPECT_EQ(runner.hardware()->skipLevel(), 1);  // the window's level, given to both
    }
    if (seen.size() == 4) runner.switchTo(MachineKind::kDesigned);
    if (seen.size() == 6) runner.close();
  };
  runner.run();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[1].first, MachineKind::kDesigned);
  EXPECT_EQ(seen[2], std::make_pair(MachineKind::kC64, int32_t{0xE000}));
  EXPECT_EQ(seen[3].first, MachineKind::kC64);
  EXPECT_EQ(ramAfterSwitch, 0);  // the hardware model's own RAM, cleared at power-on
  EXPECT_EQ(seen[4], std::make_pair(MachineKind::kDesigned, int32_t{0xFCE2}));
  EXPECT_EQ(machine->skiplevel, 1);  // the user's level outlives the switches
  EXPECT_EQ(machine->runState, RunState::kEnded);
}

TEST_F(ModelSwitchTest, KeysGoToTheKeyboardBufferOrIntoTheMatrix) {
  runner.load(loopingRoms(), MachineKind::kC64);
  ASSERT_NE(runner.hardware(), nullptr);
  runner.current().typeKey(C64Key::typing('A'));
  EXPECT_EQ(runner.current().typeText("b\n\x01"), 1u);
  EXPECT_EQ(runner.hardware()->keysWaiting(), 3u);
  // RAM as it came up: nothing written into the KERNAL's buffer.
  EXPECT_EQ(runner.hardware()->ram()[0x00C6], 0xFF);
  EXPECT_EQ(machine->mem[0x00C6], 0);

  runner.load(loopingRoms(), MachineKind::kDesigned);
  runner.start();
  EXPECT_EQ(runner.hardware(), nullptr);
  machine->Iflag = 0;
  runner.current().typeKey(C64Key::typing('A'));
  EXPECT_EQ(machine->mem[0x0277], 'A');
}

}  // namespace
}  // namespace tamo

#include "c64/model_runner.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/recording_toolkit.h"

namespace tamo::c64 {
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
class ModelRunnerTest : public ::testing::Test {
 protected:
  ModelRunnerTest() : machine(std::make_unique<Machine>(toolkit)), runner(*machine) {}

  test::RecordingToolkit toolkit;
  std::unique_ptr<Machine> machine;
  ModelRunner runner;
};

TEST_F(ModelRunnerTest, ASwitchStartsTheOtherModelFromPowerOnAndACloseEndsTheRun) {
  runner.load(loopingRoms(), MachineModel::kDesigned);
  std::vector<std::pair<MachineModel, int32_t>> seen;  // model and PC at each pump
  uint8_t ramAfterSwitch = 0xFF;
  toolkit.onEvents = [&] {
    seen.emplace_back(runner.model(), machine->PC);
    if (seen.size() == 1) machine->setSkipLevel(1);
    if (seen.size() == 2) {
      machine->mem[0x0400] = 0x77;
      runner.switchTo(MachineModel::kC64);
    }
    if (seen.size() == 3) ramAfterSwitch = machine->mem[0x0400];
    if (seen.size() == 4) runner.switchTo(MachineModel::kDesigned);
    if (seen.size() == 6) runner.close();
  };
  runner.run();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[1].first, MachineModel::kDesigned);
  EXPECT_EQ(seen[2], std::make_pair(MachineModel::kC64, int32_t{0xE000}));
  EXPECT_EQ(seen[3].first, MachineModel::kC64);
  EXPECT_EQ(ramAfterSwitch, 0);  // power-on cleared what the designed run stored
  EXPECT_EQ(seen[4], std::make_pair(MachineModel::kDesigned, int32_t{0xFCE2}));
  EXPECT_EQ(machine->skiplevel, 1);  // the user's level outlives the switches
  EXPECT_EQ(machine->runState, RunState::kEnded);
}

TEST_F(ModelRunnerTest, KeysGoToTheKeyboardBufferOrIntoTheMatrix) {
  runner.load(loopingRoms(), MachineModel::kC64);
  ASSERT_NE(runner.hardware(), nullptr);
  runner.pressKey(C64Key::typing('A'));
  EXPECT_EQ(runner.typeText("b\n\x01"), 1u);
  EXPECT_EQ(runner.hardware()->keysWaiting(), 3u);
  EXPECT_EQ(machine->mem[0x00C6], 0xFF);  // as RAM came up: nothing written into the buffer

  runner.load(loopingRoms(), MachineModel::kDesigned);
  EXPECT_EQ(runner.hardware(), nullptr);
  machine->start();
  machine->Iflag = 0;
  runner.pressKey(C64Key::typing('A'));
  EXPECT_EQ(machine->mem[0x0277], 'A');
}

}  // namespace
}  // namespace tamo::c64

// --joy1/--joy2 end to end: the program headless on the control-port fixture, its memory
// dumped at the end, each frame's reads checked against the steps.
#include <gtest/gtest.h>

#include "tests/e2e/run_program.h"
#include "tests/joystick/ports_fixture.h"

namespace tamo::test {
namespace {

using e2e::ProgramRun;
using e2e::runTamo;

std::vector<uint8_t> runFixture(const std::vector<std::string>& joysticks, int frames) {
  TempFolder folder;
  writePortsFixtureRoms(folder.path());
  std::vector<std::string> arguments = {"--headless",
                                        "--machine",
                                        "c64",
                                        "--roms",
                                        folder.path().string(),
                                        "--frames",
                                        std::to_string(frames),
                                        "--dump-memory",
                                        (folder.path() / "memory").string()};
  arguments.insert(arguments.end(), joysticks.begin(), joysticks.end());
  const ProgramRun run = runTamo(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return readFile(folder.path() / "memory");
}

// Each step holds from its frame end on: the frame after frame end 100 (the fixture's frame
// 100, counted from 0) is the first to read up.
TEST(JoystickSteps, HoldPortTwoFromTheirFrameEndsOn) {
  const std::vector<uint8_t> memory = runFixture({"--joy2", "F100:U,F130:U+FIRE,F160:-"}, 200);
  ASSERT_EQ(memory.size(), 0x10000u);
  EXPECT_EQ(memory[kPortsFrameCount], 200);
  for (int frame = 0; frame < 200; ++frame) {
    const uint8_t expected = frame < 100 ? 0xFF : frame < 130 ? 0xFE : frame < 160 ? 0xEE : 0xFF;
    ASSERT_EQ(portsSeenIn(memory, static_cast<uint8_t>(frame)),
              (PortsSeen{expected, 0xFF, 0xFF, expected}))
        << "frame " << frame;
  }
}

// From frame end 0 is from the start; port 1's up reads as DEL in a scan of column 0.
TEST(JoystickSteps, PortOneFromTheStartReadsAsTheKeysOfItsRow) {
  const std::vector<uint8_t> memory =
      runFixture({"--joy1", "F0:U,F2:d+l,F3:-", "--joy2", "F1:R"}, 4);
  ASSERT_EQ(memory.size(), 0x10000u);
  EXPECT_EQ(portsSeenIn(memory, 0), (PortsSeen{0xFF, 0xFE, 0xFE, 0xFF}));
  EXPECT_EQ(portsSeenIn(memory, 1), (PortsSeen{0xF7, 0xFE, 0xFE, 0xF7}));
  EXPECT_EQ(portsSeenIn(memory, 2), (PortsSeen{0xF7, 0xF9, 0xF9, 0xF7}));
  EXPECT_EQ(portsSeenIn(memory, 3), (PortsSeen{0xF7, 0xFF, 0xFF, 0xF7}));
}

// Paddle steps hold from their frame ends on as joystick steps do; the SID reads a port's
// pair while CIA 1's PA6 (port 1) or PA7 (port 2) switches it through, 255 for none.
TEST(PaddleSteps, TurnEachPortsPairFromTheirFrameEndsOn) {
  const std::vector<uint8_t> memory =
      runFixture({"--paddles1", "F0:X40+Y200,F3:y7,F5:-", "--paddles2", "F2:X0+Y255,F4:Y128"}, 6);
  ASSERT_EQ(memory.size(), 0x10000u);
  const PaddlesSeen expected[] = {
      {40, 200, 0xFF, 0xFF}, {40, 200, 0xFF, 0xFF}, {40, 200, 0, 0xFF},
      {0xFF, 7, 0, 0xFF},    {0xFF, 7, 0xFF, 128},  {0xFF, 0xFF, 0xFF, 128},
  };
  for (uint8_t frame = 0; frame < 6; ++frame) {
    EXPECT_EQ(paddlesSeenIn(memory, frame), expected[frame]) << "frame " << int{frame};
  }
}

}  // namespace
}  // namespace tamo::test

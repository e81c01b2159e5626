// The control ports in the hardware model, as a program reads them: the fixture stores what
// CIA 1's ports read each frame, and each case holds the joysticks (and keys) from a frame end
// on and looks at the frame after it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "c64/c64.h"
#include "common/null_toolkit.h"
#include "tests/joystick/ports_fixture.h"

namespace tamo::test {
namespace {

class ControlPortsRun : public ::testing::Test {
 protected:
  ControlPortsRun() : model(std::make_unique<c64::C64>(toolkit)) {
    model->load(portsFixtureRoms());
    model->start();
    model->runFrames(2);
  }

  // The frame after the next frame end, as the fixture saw it.
  PortsSeen nextFrame() {
    model->runFrames(1);
    return portsSeenIn(model->ram(), static_cast<uint8_t>(model->ram()[kPortsFrameCount] - 1));
  }

  NullToolkit toolkit;
  std::unique_ptr<c64::C64> model;
};

struct PortCase {
  const char* what;
  JoystickState port1;
  JoystickState port2;
  std::optional<c64::MatrixKey> key;
  PortsSeen seen;
};

TEST_F(ControlPortsRun, EachFrameReadsThePortsAsTheyWereHeldAtItsStart) {
  using namespace c64;
  const PortCase cases[] = {
      {"nothing held", 0, 0, std::nullopt, kNothingSeen},
      {"port 2 up", 0, kJoystickUp, std::nullopt, {0xFE, 0xFF, 0xFF, 0xFE}},
      {"port 2 up and left with fire",
       0,
       kJoystickUp | kJoystickLeft | kJoystickFire,
       std::nullopt,
       {0xEA, 0xFF, 0xFF, 0xEA}},
      {"port 2 down and right",
       0,
       kJoystickDown | kJoystickRight,
       std::nullopt,
       {0xF5, 0xFF, 0xFF, 0xF5}},
      // Port 2's lines read on port A however it is set (the last read: port A an input).
      // Port 1's lines are the rows: a scan of column 0 reads RETURN (row 1), F7 (row 3)
      // and F1 (row 4).
      {"port 1 down and right with fire",
       kJoystickDown | kJoystickRight | kJoystickFire,
       0,
       std::nullopt,
       {0xFF, 0xE5, 0xE5, 0xFF}},
      // Port 1 up is row 0: DEL in column 0's scan; with DEL held, column 0 reads low on
      // port A as well, whatever port A drives.
      {"port 1 up", kJoystickUp, 0, std::nullopt, {0xFF, 0xFE, 0xFE, 0xFF}},
      {"port 1 up with DEL held", kJoystickUp, 0, key::kDelete, {0xFE, 0xFE, 0xFE, 0xFE}},
      // A key of column 0 with nothing held reads only in the scan of its column.
      {"RETURN held alone", 0, 0, key::kReturn, {0xFF, 0xFF, 0xFD, 0xFF}},
      {"both ports", kJoystickLeft, kJoystickRight, std::nullopt, {0xF7, 0xFB, 0xFB, 0xF7}},
  };
  for (const PortCase& c : cases) {
    model->keyboard().releaseAll();
    if (c.key) model->keyboard().press(*c.key);
    model->setJoystickPorts(c.port1, c.port2);
    EXPECT_EQ(nextFrame(), c.seen) << c.what;
  }
  model->keyboard().releaseAll();
  model->setJoystickPorts(0, 0);
  EXPECT_EQ(nextFrame(), kNothingSeen) << "let go";
}

// Port 1's fire is the light pen line, and CIA 1's PA6/PA7 choose whose paddles the SID's
// pots read: the fixture leaves port A an input, both lines high, so both pairs are seen.
TEST_F(ControlPortsRun, PortOneFireIsTheLightPenLineAndPortAChoosesThePaddles) {
  EXPECT_FALSE(model->lightPenLow());
  const uint64_t now = model->cycle();
  model->setJoystickPorts(kJoystickFire, 0);
  EXPECT_TRUE(model->lightPenLow());
  EXPECT_EQ(model->lightPenFellAt(), now);
  nextFrame();
  EXPECT_EQ(model->lightPenFellAt(), now) << "it fell once";
  model->setJoystickPorts(0, kJoystickFire);
  EXPECT_FALSE(model->lightPenLow()) << "port 2's fire is not the light pen";

  EXPECT_EQ(model->potLines(), c64::PotLines{});
  model->setPaddles(2, c64::PotLines{100, 50});
  EXPECT_EQ(model->potLines(), (c64::PotLines{100, 50}));
}

}  // namespace
}  // namespace tamo::test

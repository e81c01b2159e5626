// The joysticks in the window, offscreen, on the control-port fixture in the hardware model:
// host keys and a game controller reach the ports in the frame after the event pump that
// took them, and the keys a joystick takes never reach the keyboard matrix.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

#include "tests/joystick/ports_fixture.h"
#include "tests/support/fake_gamepads.h"
#include "ui/frm_tamo.h"

namespace tamo::test {
namespace {

constexpr quint32 kRightControlKeysym = 0xFFE4;

class JoystickWindowTest : public ::testing::Test {
 protected:
  JoystickWindowTest()
      : window_(std::make_unique<frmTamo>(
            WindowOptions{.machine = MachineKind::kC64, .gamepads = &pads})) {
    window.Form_Load(portsFixtureRoms());
    window.models().start();
    window.models().runFrames(2);
  }

  void post(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
            quint32 nativeKey = 0, const QString& text = {}) {
    QCoreApplication::postEvent(window.windowHandle(),
                                new QKeyEvent(type, key, modifiers, scanCode, nativeKey, 0, text));
  }
  // A keypad key as X11 gives it with Num Lock on: its digit as text.
  void keypad(QEvent::Type type, int key, quint32 scanCode) {
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    post(type, key, Qt::KeypadModifier, scanCode, 0, digit ? QString(QChar(key)) : QString());
  }
  void trigger(const char* name) {
    QAction* action = window.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }

  // One frame runs; the events posted before it are taken at its end (the window's pump), as
  // when the host key goes down during that frame. What the next frame reads is returned.
  PortsSeen frameAfterTheEvents() {
    window.models().runFrames(2);
    const auto& ram = window.models().hardware()->ram();
    return portsSeenIn(ram, static_cast<uint8_t>(ram[kPortsFrameCount] - 1));
  }
  PortsSeen frameBefore() {
    const auto& ram = window.models().hardware()->ram();
    return portsSeenIn(ram, static_cast<uint8_t>(ram[kPortsFrameCount] - 2));
  }
  const c64::KeyboardMatrix& matrix() { return window.models().hardware()->keyboard(); }

  FakeGamepads pads;
  std::unique_ptr<frmTamo> window_;
  frmTamo& window = *window_;
};

TEST_F(JoystickWindowTest, KeypadKeysReachPortTwoInTheNextFrameAndNotTheMatrix) {
  trigger("joystickPort2Keyboard");
  struct Step {
    QEvent::Type type;
    int key;
    quint32 scanCode;
    uint8_t dc00;
  };
  const Step steps[] = {
      {QEvent::KeyPress, Qt::Key_8, 80, 0xFE},         // up
      {QEvent::KeyPress, Qt::Key_Home, 79, 0xFA},      // 7 with Num Lock off: up and left
      {QEvent::KeyRelease, Qt::Key_8, 80, 0xFA},       // 7 still holds up
      {QEvent::KeyPress, Qt::Key_0, 90, 0xEA},         // fire
      {QEvent::KeyRelease, Qt::Key_7, 79, 0xEF},       // Num Lock on again: its release
      {QEvent::KeyRelease, Qt::Key_Insert, 90, 0xFF},  // 0 with Num Lock off
      {QEvent::KeyPress, Qt::Key_3, 89, 0xF5},         // down and right
      {QEvent::KeyRelease, Qt::Key_3, 89, 0xFF},
  };
  for (const Step& step : steps) {
    const uint8_t before = frameAfterTheEvents().dc00;
    keypad(step.type, step.key, step.scanCode);
    const PortsSeen seen = frameAfterTheEvents();
    EXPECT_EQ(frameBefore().dc00, before) << "the frame that was running when the key went";
    EXPECT_EQ(seen.dc00, step.dc00) << step.key;
    EXPECT_EQ(seen.dc01, 0xFF);
    for (uint8_t column = 0; column < 8; ++column) {
      for (uint8_t row = 0; row < 8; ++row) {
        ASSERT_FALSE(matrix().held(c64::MatrixKey{column, row})) << "the matrix holds a key";
      }
    }
  }
  post(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 105, kRightControlKeysym);
  EXPECT_EQ(frameAfterTheEvents().dc00, 0xEF) << "Right Ctrl fires";
  post(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, 105, kRightControlKeysym);
  EXPECT_EQ(frameAfterTheEvents().dc00, 0xFF);

  // With no joystick on the keypad its keys are keys again: keypad 8 is the 8 key.
  trigger("joystickPort2None");
  keypad(QEvent::KeyPress, Qt::Key_8, 80);
  frameAfterTheEvents();
  EXPECT_TRUE(matrix().held(c64::MatrixKey{3, 3}));
}

// Swapped, the keypad drives port 1: its up reads on $DC01 and as DEL in a scan of column 0;
// the cursor keys drive port 2 meanwhile.
TEST_F(JoystickWindowTest, SwapPortsMovesTheKeypadToPortOne) {
  trigger("joystickPort2Keyboard");
  trigger("joystickPort1CursorKeys");
  trigger("swapPorts");
  keypad(QEvent::KeyPress, Qt::Key_8, 80);
  post(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, 113);
  EXPECT_EQ(frameAfterTheEvents(), (PortsSeen{0xFB, 0xFE, 0xFE, 0xFB}));
  EXPECT_FALSE(matrix().held(c64::key::kCursorRight)) << "the cursor key went to the port";
}

TEST_F(JoystickWindowTest, AGamepadPluggedInDrivesThePortItIsChosenFor) {
  EXPECT_NE(window.findChild<QAction*>("joystickPort1NoGamepad"), nullptr);
  pads.plug(4);
  frameAfterTheEvents();
  trigger("joystickPort1Gamepad1");
  GamepadControls controls;
  controls.dpadUp = true;
  controls.buttonB = true;
  pads.move(4, controls);
  EXPECT_EQ(frameAfterTheEvents(), (PortsSeen{0xFF, 0xEE, 0xEE, 0xFF}));
  pads.unplug(4);
  EXPECT_EQ(frameAfterTheEvents(), kNothingSeen);
}

}  // namespace
}  // namespace tamo::test

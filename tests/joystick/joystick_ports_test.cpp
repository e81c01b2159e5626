/*
 * Checks how keys and gamepads become joystick lines, a bit mask per control port. The mapping
 * functions are tested on their own, for a key in a key set and for a gamepad's controls.
 * JoystickPorts is then driven through sequences of choosing, pressing, releasing and swapping,
 * with lines() compared after the steps; state carries over within a test, so the order of its
 * calls matters. A fake set of gamepads stands in for real ones.
 */
#include "ui/joystick_ports.h"

#include <gtest/gtest.h>

#include <Qt>

#include "common/joystick.h"
#include "tests/support/fake_gamepads.h"

namespace tamo {
namespace {

using test::FakeGamepads;

// Qt gives the keypad 8 and the 8 of the main block the same key code, so the first flag is what
// tells them apart. The second flag is set only for the right Ctrl below.
JoystickKey keypad(int key) {
  return JoystickKey{key, true, false};
}
JoystickKey plain(int key) {
  return JoystickKey{key, false, false};
}
constexpr JoystickKey kRightControl{Qt::Key_Control, false, true};

// With Num Lock off the keypad 8 arrives as Key_Up, 7 as Key_Home and 3 as Key_PageDown, so both
// codes of a key must give the same lines.
TEST(JoystickKeys, KeypadGivesDirectionsDiagonalsAndFireWithNumLockOnOrOff) {
  struct Case {
    int key;
    uint8_t lines;
  };
  for (const Case& c : {
           Case{Qt::Key_8, kJoystickUp},
           Case{Qt::Key_Up, kJoystickUp},
           Case{Qt::Key_2, kJoystickDown},
           Case{Qt::Key_4, kJoystickLeft},
           Case{Qt::Key_6, kJoystickRight},
           Case{Qt::Key_7, kJoystickUp | kJoystickLeft},
           Case{Qt::Key_Home, kJoystickUp | kJoystickLeft},
           Case{Qt::Key_9, kJoystickUp | kJoystickRight},
           Case{Qt::Key_1, kJoystickDown | kJoystickLeft},
           Case{Qt::Key_3, kJoystickDown | kJoystickRight},
           Case{Qt::Key_PageDown, kJoystickDown | kJoystickRight},
           Case{Qt::Key_0, kJoystickFire},
       }) {
    EXPECT_EQ(joystickLinesOf(JoystickKeySet::kKeypad, keypad(c.key)), c.lines) << c.key;
  }
  EXPECT_EQ(joystickLinesOf(JoystickKeySet::kKeypad, kRightControl), kJoystickFire);
  // The digits of the main block and the cursor keys stay keys.
  EXPECT_FALSE(joystickLinesOf(JoystickKeySet::kKeypad, plain(Qt::Key_8)));
  EXPECT_FALSE(joystickLinesOf(JoystickKeySet::kKeypad, plain(Qt::Key_Up)));
  EXPECT_FALSE(joystickLinesOf(JoystickKeySet::kKeypad, keypad(Qt::Key_5)));
}

TEST(JoystickKeys, CursorSetTakesTheCursorKeysAndRightControlOnly) {
  EXPECT_EQ(joystickLinesOf(JoystickKeySet::kCursorKeys, plain(Qt::Key_Left)), kJoystickLeft);
  EXPECT_EQ(joystickLinesOf(JoystickKeySet::kCursorKeys, kRightControl), kJoystickFire);
  // Key_Up with the keypad flag is the keypad 8 with Num Lock off, which belongs to the other set.
  EXPECT_FALSE(joystickLinesOf(JoystickKeySet::kCursorKeys, keypad(Qt::Key_Up)));
  EXPECT_FALSE(joystickLinesOf(JoystickKeySet::kCursorKeys, plain(Qt::Key_Home)));
}

TEST(JoystickPorts, KeysReachTheirPortAtOnceAndAreTakenFromTheKeyboard) {
  JoystickPorts ports(nullptr);
  EXPECT_FALSE(ports.press(keypad(Qt::Key_8)));  // no joystick on any port yet
  ports.choose(2, JoystickChoice{JoystickDevice::kKeypad, 0});
  EXPECT_TRUE(ports.press(keypad(Qt::Key_8)));
  EXPECT_TRUE(ports.press(keypad(Qt::Key_0)));
  // Ports are numbered from 1 in choose and choice, but lines() is indexed from 0, so port 2 is
  // the second element.
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{0, kJoystickUp | kJoystickFire}));
  EXPECT_TRUE(ports.release(keypad(Qt::Key_8)));
  EXPECT_EQ(ports.lines()[1], kJoystickFire);
  EXPECT_FALSE(ports.press(plain(Qt::Key_A)));

  // Keypad 0 is still down, so the swap has to move the held fire line along with the choice,
  // without a new key event.
  ports.swap();
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{kJoystickFire, 0}));
  EXPECT_EQ(ports.choice(1).device, JoystickDevice::kKeypad);

  // Letting go of the joystick lets go of what it held.
  ports.choose(1, JoystickChoice{});
  ports.choose(1, JoystickChoice{JoystickDevice::kKeypad, 0});
  // Keypad 0 was never released, so fire would show again here if held keys outlived the choice.
  EXPECT_EQ(ports.lines()[0], 0);
}

// A key let go after Num Lock changed still opens what its press closed; with both sets in
// use, each port has its own keys and Right Ctrl fires both.
TEST(JoystickPorts, EachSetKeepsItsOwnHeldKeys) {
  JoystickPorts ports(nullptr);
  ports.choose(1, JoystickChoice{JoystickDevice::kCursorKeys, 0});
  ports.choose(2, JoystickChoice{JoystickDevice::kKeypad, 0});
  EXPECT_TRUE(ports.press(keypad(Qt::Key_8)));
  EXPECT_TRUE(ports.press(plain(Qt::Key_Left)));
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{kJoystickLeft, kJoystickUp}));
  EXPECT_TRUE(ports.release(keypad(Qt::Key_Up)));  // the same keypad key, Num Lock off
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{kJoystickLeft, 0}));
  EXPECT_TRUE(ports.press(kRightControl));
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{kJoystickLeft | kJoystickFire, kJoystickFire}));
  EXPECT_TRUE(ports.takes(plain(Qt::Key_Down)));
  EXPECT_FALSE(ports.takes(plain(Qt::Key_Control)));  // the left one stays CTRL
  // The cursor Left key and right Ctrl are still down at this point, so the zeros can only come
  // from releaseAll.
  ports.releaseAll();
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{0, 0}));
}

TEST(JoystickPorts, GamepadsFollowPluggingInAndOut) {
  FakeGamepads pads;
  JoystickPorts ports(&pads);
  // The number in a gamepad choice is a place among the plugged-in pads, not the id given to plug,
  // and it may be chosen before such a pad exists; its port then reads 0.
  ports.choose(1, JoystickChoice{JoystickDevice::kGamepad, 1});
  ports.choose(2, JoystickChoice{JoystickDevice::kGamepad, 0});
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{0, 0}));
  pads.plug(7, kJoystickLeft);
  EXPECT_TRUE(pads.poll());
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{0, kJoystickLeft}));
  pads.plug(9, kJoystickFire);
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{kJoystickFire, kJoystickLeft}));
  // Pad 9 moves from place 1 to place 0, so its fire passes from port 1 to port 2 and port 1 is
  // left without a pad.
  pads.unplug(7);  // the second pad becomes the first
  EXPECT_EQ(ports.lines(), (std::array<uint8_t, 2>{0, kJoystickFire}));
  // One true covers both changes since the last poll, plugging in 9 and unplugging 7; with nothing
  // new the next poll is false.
  EXPECT_TRUE(pads.poll());
  EXPECT_FALSE(pads.poll());
}

TEST(Gamepads, DpadAndLeftStickPastTheDeadZoneGiveDirectionsAndABFire) {
  GamepadControls controls;
  EXPECT_EQ(joystickLinesOf(controls), 0);
  controls.leftX = kGamepadDeadZone;  // at the edge: still centred
  controls.leftY = -kGamepadDeadZone;
  EXPECT_EQ(joystickLinesOf(controls), 0);
  controls.leftX = kGamepadDeadZone + 1;
  // Negative Y is up. -32768 is the end of the axis and has no positive counterpart in 16 bits, so
  // it checks the extreme as well as the direction.
  controls.leftY = -32768;
  EXPECT_EQ(joystickLinesOf(controls), kJoystickRight | kJoystickUp);
  controls = GamepadControls{};
  controls.dpadDown = true;
  controls.dpadLeft = true;
  controls.buttonB = true;
  EXPECT_EQ(joystickLinesOf(controls), kJoystickDown | kJoystickLeft | kJoystickFire);
}

TEST(JoystickChoiceText, RoundTripsAndRefusesOtherText) {
  for (const JoystickChoice& choice : {JoystickChoice{}, JoystickChoice{JoystickDevice::kKeypad, 0},
                                       JoystickChoice{JoystickDevice::kCursorKeys, 0},
                                       JoystickChoice{JoystickDevice::kGamepad, 3}}) {
    EXPECT_EQ(joystickChoiceOf(joystickChoiceText(choice)), choice);
  }
  // Near misses of valid text: no number, zero, a letter for the number, a number too large, and
  // the wrong case.
  for (const char* text : {"", "gamepad", "gamepad0", "gamepadx", "gamepad123", "Keypad"})
    EXPECT_FALSE(joystickChoiceOf(text)) << text;
}

}  // namespace
}  // namespace tamo

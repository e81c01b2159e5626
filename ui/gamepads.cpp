/*
 * Folds one snapshot of a pad into a joystick line mask; d-pad and stick are ORed, so opposite
 * directions can both be set.
 */
#include "ui/gamepads.h"

#include "common/joystick.h"

namespace tamo {

uint8_t joystickLinesOf(const GamepadControls& controls) {
  uint8_t lines = 0;
  // Strict comparison: leftY of -8000 is still centred, -8001 closes up.
  if (controls.dpadUp || controls.leftY < -kGamepadDeadZone) lines |= kJoystickUp;
  if (controls.dpadDown || controls.leftY > kGamepadDeadZone) lines |= kJoystickDown;
  if (controls.dpadLeft || controls.leftX < -kGamepadDeadZone) lines |= kJoystickLeft;
  if (controls.dpadRight || controls.leftX > kGamepadDeadZone) lines |= kJoystickRight;
  if (controls.buttonA || controls.buttonB) lines |= kJoystickFire;
  return lines;
}

}  // namespace tamo

#pragma once

#include <cstdint>

namespace tamo::c64 {

// A control port's five switches, one bit each as the C64 wires them to a CIA port's bits 0-4.
// Here a set bit is a closed switch; the port reads the line low.
enum JoystickLine : uint8_t {
  kJoystickUp = 1 << 0,
  kJoystickDown = 1 << 1,
  kJoystickLeft = 1 << 2,
  kJoystickRight = 1 << 3,
  kJoystickFire = 1 << 4,
};
constexpr uint8_t kJoystickLines = 0x1F;

}  // namespace tamo::c64

#pragma once

#include <cstdint>

namespace tamo {

// The state of a control port: one bit per switch, as the C64 wires them to a CIA port's
// bits 0-4. A set bit is a closed switch (held); the port's line then reads low.
using JoystickState = uint8_t;

enum JoystickLine : uint8_t {
  kJoystickUp = 1 << 0,
  kJoystickDown = 1 << 1,
  kJoystickLeft = 1 << 2,
  kJoystickRight = 1 << 3,
  kJoystickFire = 1 << 4,
};
constexpr JoystickState kJoystickLines = 0x1F;

}  // namespace tamo

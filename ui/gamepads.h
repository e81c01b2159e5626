#pragma once

// Game controllers the user plugs in, as joysticks: the d-pad and the left stick (past a dead
// zone) give the directions, A and B fire. The source behind this face is SDL2's game
// controller API in the window and a fake in the tests.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tamo {

// One controller's controls at one moment.
struct GamepadControls {
  bool dpadUp = false, dpadDown = false, dpadLeft = false, dpadRight = false;
  int16_t leftX = 0, leftY = 0;  // -32768 (left, up) to 32767 (right, down)
  bool buttonA = false, buttonB = false;
};

// A stick pushed less than this far from the centre counts as centred.
constexpr int kGamepadDeadZone = 8000;

// The joystick lines (JoystickLine) the controls close.
uint8_t joystickLinesOf(const GamepadControls& controls);

struct Gamepad {
  int32_t id;  // stays the same while the pad is plugged in
  std::string name;
};

class GamepadSource {
 public:
  virtual ~GamepadSource() = default;
  // Takes the controller events since the last call; true when pads came or went.
  virtual bool poll() = 0;
  // The pads plugged in, in the order they came.
  virtual std::vector<Gamepad> pads() const = 0;
  // The lines the pad `id` closes now; 0 for a pad that has gone.
  virtual uint8_t lines(int32_t id) const = 0;
};

// SDL2's game controllers; a source with no pads if SDL2 cannot start.
std::unique_ptr<GamepadSource> makeSdlGamepads();

}  // namespace tamo

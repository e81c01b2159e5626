#pragma once

// What drives the two control ports in the window: nothing, a set of host keys, or a game
// controller, chosen per port, with the ports swapped at will.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/gamepads.h"
#include "ui/joystick_keys.h"

namespace tamo {

enum class JoystickDevice : uint8_t { kNone, kKeypad, kCursorKeys, kGamepad };

struct JoystickChoice {
  JoystickDevice device = JoystickDevice::kNone;
  int gamepad = 0;  // the pad's place in the list of pads plugged in, from 0
  bool operator==(const JoystickChoice&) const = default;
};

// How a choice is kept with the settings: "none", "keypad", "cursor", "gamepad1" ...
std::string joystickChoiceText(const JoystickChoice& choice);
std::optional<JoystickChoice> joystickChoiceOf(const std::string& text);

class JoystickPorts {
 public:
  // `pads` may be null (no controllers); it must outlive this.
  explicit JoystickPorts(GamepadSource* pads) : pads_(pads) {}

  // `port` is 1 or 2.
  void choose(int port, const JoystickChoice& choice);
  const JoystickChoice& choice(int port) const { return choices_[index(port)]; }
  void swap();

  // A host key going down or up: true when a joystick took it, so it must not reach the
  // keyboard.
  bool press(const JoystickKey& key);
  bool release(const JoystickKey& key);
  // Whether a joystick in use takes the key.
  bool takes(const JoystickKey& key) const;
  void releaseAll();

  // The lines each port's switches close now: [0] port 1, [1] port 2.
  std::array<uint8_t, 2> lines() const;

 private:
  static size_t index(int port) { return port == 1 ? 0 : 1; }
  bool setInUse(JoystickDevice device) const;
  GamepadSource* pads_;
  std::array<JoystickChoice, 2> choices_{};
  JoystickKeys keypad_{JoystickKeySet::kKeypad};
  JoystickKeys cursorKeys_{JoystickKeySet::kCursorKeys};
};

}  // namespace tamo

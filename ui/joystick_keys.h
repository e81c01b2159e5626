#pragma once

// Host keys that act as a joystick: the numeric keypad (8 4 6 2, diagonals 7 9 1 3, fire on 0
// or Right Ctrl) or the cursor keys with Right Ctrl. Keys taken by a joystick go to its port
// at once and never reach the keyboard matrix.

#include <array>
#include <cstdint>
#include <optional>

namespace tamo {

enum class JoystickKeySet : uint8_t { kKeypad, kCursorKeys };

// A host key as the window sees it: Qt's key code, whether it came from the keypad, and
// whether it is the right-hand Control key.
struct JoystickKey {
  int key;
  bool keypad;
  bool rightControl;
};

// The joystick lines (JoystickLine) a key of `set` closes; none for a key of no use to it.
std::optional<uint8_t> joystickLinesOf(JoystickKeySet set, const JoystickKey& key);

// The keys of one set held now. Each key is remembered by what it closed, so a release
// opens exactly what its press closed.
class JoystickKeys {
 public:
  // Closed lines per held key: one slot a key of either set, and one for Right Ctrl.
  using Held = std::array<uint8_t, 16>;

  explicit JoystickKeys(JoystickKeySet set) : set_(set) {}

  // True when the key belongs to the set (and so must not reach the keyboard).
  bool press(const JoystickKey& key);
  bool release(const JoystickKey& key);
  void releaseAll() { held_.fill(0); }
  uint8_t lines() const;

 private:
  JoystickKeySet set_;
  Held held_{};
};

}  // namespace tamo

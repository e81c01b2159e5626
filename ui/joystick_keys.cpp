#include "ui/joystick_keys.h"

#include <Qt>

#include "common/joystick.h"

namespace tamo {

namespace {

struct KeyLines {
  JoystickKeySet set;
  int key;
  int alternate;  // the same keypad key with Num Lock off
  uint8_t lines;
};

// A held key's slot is its place here; Right Ctrl has the slot after the last.
constexpr std::array<KeyLines, 13> kKeys{{
    {JoystickKeySet::kKeypad, Qt::Key_8, Qt::Key_Up, kJoystickUp},
    {JoystickKeySet::kKeypad, Qt::Key_2, Qt::Key_Down, kJoystickDown},
    {JoystickKeySet::kKeypad, Qt::Key_4, Qt::Key_Left, kJoystickLeft},
    {JoystickKeySet::kKeypad, Qt::Key_6, Qt::Key_Right, kJoystickRight},
    {JoystickKeySet::kKeypad, Qt::Key_7, Qt::Key_Home, kJoystickUp | kJoystickLeft},
    {JoystickKeySet::kKeypad, Qt::Key_9, Qt::Key_PageUp, kJoystickUp | kJoystickRight},
    {JoystickKeySet::kKeypad, Qt::Key_1, Qt::Key_End, kJoystickDown | kJoystickLeft},
    {JoystickKeySet::kKeypad, Qt::Key_3, Qt::Key_PageDown, kJoystickDown | kJoystickRight},
    {JoystickKeySet::kKeypad, Qt::Key_0, Qt::Key_Insert, kJoystickFire},
    {JoystickKeySet::kCursorKeys, Qt::Key_Up, Qt::Key_Up, kJoystickUp},
    {JoystickKeySet::kCursorKeys, Qt::Key_Down, Qt::Key_Down, kJoystickDown},
    {JoystickKeySet::kCursorKeys, Qt::Key_Left, Qt::Key_Left, kJoystickLeft},
    {JoystickKeySet::kCursorKeys, Qt::Key_Right, Qt::Key_Right, kJoystickRight},
}};
static_assert(kKeys.size() < std::tuple_size_v<JoystickKeys::Held>);
constexpr size_t kRightControlSlot = kKeys.size();

// The slot of a key of `set`, or none for a key the set does not use.
std::optional<size_t> slotOf(JoystickKeySet set, const JoystickKey& key) {
  if (key.rightControl) return kRightControlSlot;
  // The keypad set takes keys of the keypad only, the cursor set none of it.
  if (key.keypad != (set == JoystickKeySet::kKeypad)) return std::nullopt;
  for (size_t slot = 0; slot < kKeys.size(); ++slot) {
    const KeyLines& entry = kKeys[slot];
    if (entry.set == set && (key.key == entry.key || key.key == entry.alternate)) return slot;
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint8_t> joystickLinesOf(JoystickKeySet set, const JoystickKey& key) {
  const std::optional<size_t> slot = slotOf(set, key);
  if (!slot) return std::nullopt;
  return *slot == kRightControlSlot ? uint8_t{kJoystickFire} : kKeys[*slot].lines;
}

bool JoystickKeys::press(const JoystickKey& key) {
  const std::optional<uint8_t> lines = joystickLinesOf(set_, key);
  if (!lines) return false;
  held_[*slotOf(set_, key)] = *lines;
  return true;
}

bool JoystickKeys::release(const JoystickKey& key) {
  const std::optional<size_t> slot = slotOf(set_, key);
  if (!slot) return false;
  held_[*slot] = 0;
  return true;
}

uint8_t JoystickKeys::lines() const {
  uint8_t lines = 0;
  for (const uint8_t held : held_) lines |= held;
  return lines;
}

}  // namespace tamo

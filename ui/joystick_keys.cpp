#include "ui/joystick_keys.h"

#include <Qt>
#include <span>

#include "c64/joystick.h"

namespace tamo {

namespace {

using namespace c64;

struct KeyLines {
  int key;
  int alternate;  // the same keypad key with Num Lock off
  uint8_t lines;
};

constexpr std::array<KeyLines, 9> kKeypad{{
    {Qt::Key_8, Qt::Key_Up, kJoystickUp},
    {Qt::Key_2, Qt::Key_Down, kJoystickDown},
    {Qt::Key_4, Qt::Key_Left, kJoystickLeft},
    {Qt::Key_6, Qt::Key_Right, kJoystickRight},
    {Qt::Key_7, Qt::Key_Home, kJoystickUp | kJoystickLeft},
    {Qt::Key_9, Qt::Key_PageUp, kJoystickUp | kJoystickRight},
    {Qt::Key_1, Qt::Key_End, kJoystickDown | kJoystickLeft},
    {Qt::Key_3, Qt::Key_PageDown, kJoystickDown | kJoystickRight},
    {Qt::Key_0, Qt::Key_Insert, kJoystickFire},
}};

constexpr std::array<KeyLines, 4> kCursorKeys{{
    {Qt::Key_Up, Qt::Key_Up, kJoystickUp},
    {Qt::Key_Down, Qt::Key_Down, kJoystickDown},
    {Qt::Key_Left, Qt::Key_Left, kJoystickLeft},
    {Qt::Key_Right, Qt::Key_Right, kJoystickRight},
}};

constexpr int kRightControlSlot = 15;

}  // namespace

std::optional<uint8_t> joystickLinesOf(JoystickKeySet set, const JoystickKey& key) {
  if (key.rightControl) return kJoystickFire;
  const bool keypadSet = set == JoystickKeySet::kKeypad;
  if (key.keypad != keypadSet) return std::nullopt;
  for (const KeyLines& entry :
       keypadSet ? std::span<const KeyLines>(kKeypad) : std::span<const KeyLines>(kCursorKeys)) {
    if (key.key == entry.key || key.key == entry.alternate) return entry.lines;
  }
  return std::nullopt;
}

int JoystickKeys::slotOf(const JoystickKey& key) {
  if (key.rightControl) return kRightControlSlot;
  for (size_t i = 0; i < kKeypad.size(); ++i) {
    if (key.key == kKeypad[i].key || key.key == kKeypad[i].alternate)
      return static_cast<int>(i) + (key.keypad ? 0 : static_cast<int>(kKeypad.size()));
  }
  return -1;
}

bool JoystickKeys::press(const JoystickKey& key) {
  const std::optional<uint8_t> lines = joystickLinesOf(set_, key);
  const int slot = slotOf(key);
  if (!lines || slot < 0) return false;
  held_[static_cast<size_t>(slot)] = *lines;
  return true;
}

bool JoystickKeys::release(const JoystickKey& key) {
  if (!joystickLinesOf(set_, key)) return false;
  const int slot = slotOf(key);
  if (slot >= 0) held_[static_cast<size_t>(slot)] = 0;
  return true;
}

uint8_t JoystickKeys::lines() const {
  uint8_t lines = 0;
  for (const uint8_t held : held_) lines |= held;
  return lines;
}

}  // namespace tamo

/*
 * Keeps one device choice per port and works out which lines each port closes. The held keys
 * belong to the two key sets, not to the ports: press() and release() update each set that some
 * port uses, and lines() reads the set or pad that each port's choice names at that moment. Two
 * ports with the same choice therefore close the same lines.
 */
#include "ui/joystick_ports.h"

namespace tamo {

std::string joystickChoiceText(const JoystickChoice& choice) {
  switch (choice.device) {
    case JoystickDevice::kKeypad:
      return "keypad";
    case JoystickDevice::kCursorKeys:
      return "cursor";
    case JoystickDevice::kGamepad:
      return "gamepad" + std::to_string(choice.gamepad + 1);
    case JoystickDevice::kNone:
      break;
  }
  return "none";
}

// The inverse of joystickChoiceText(), where pads count from 1: "gamepad12" gives 1 * 10 + 2 = 12,
// stored as index 11. One or two digits are accepted, which keeps the number from overflowing;
// "gamepad0", "gamepad100" and unknown words give nullopt, distinct from "none".
std::optional<JoystickChoice> joystickChoiceOf(const std::string& text) {
  if (text == "none") return JoystickChoice{};
  if (text == "keypad") return JoystickChoice{JoystickDevice::kKeypad, 0};
  if (text == "cursor") return JoystickChoice{JoystickDevice::kCursorKeys, 0};
  const std::string prefix = "gamepad";
  if (text.size() > prefix.size() && text.size() <= prefix.size() + 2 &&
      text.compare(0, prefix.size(), prefix) == 0) {
    int number = 0;
    for (size_t i = prefix.size(); i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      number = number * 10 + (text[i] - '0');
    }
    if (number >= 1) return JoystickChoice{JoystickDevice::kGamepad, number - 1};
  }
  return std::nullopt;
}

void JoystickPorts::choose(int port, const JoystickChoice& choice) {
  choices_[index(port)] = choice;
  // The new choice is stored first so that setInUse() sees it. A set no port uses gets no more
  // releases, so a key still held would otherwise be stuck closed when the set is chosen again.
  if (!setInUse(JoystickDevice::kKeypad)) keypad_.releaseAll();
  if (!setInUse(JoystickDevice::kCursorKeys)) cursorKeys_.releaseAll();
}

void JoystickPorts::swap() {
  // The same sets stay in use, so held keys are kept and act on the other port at once.
  std::swap(choices_[0], choices_[1]);
}

bool JoystickPorts::setInUse(JoystickDevice device) const {
  return choices_[0].device == device || choices_[1].device == device;
}

bool JoystickPorts::press(const JoystickKey& key) {
  bool taken = false;
  // Both sets are asked, without stopping at the first that takes the key: Right Ctrl is fire in
  // each, so it can fire on both ports.
  if (setInUse(JoystickDevice::kKeypad)) taken |= keypad_.press(key);
  if (setInUse(JoystickDevice::kCursorKeys)) taken |= cursorKeys_.press(key);
  return taken;
}

bool JoystickPorts::release(const JoystickKey& key) {
  bool taken = false;
  if (setInUse(JoystickDevice::kKeypad)) taken |= keypad_.release(key);
  if (setInUse(JoystickDevice::kCursorKeys)) taken |= cursorKeys_.release(key);
  return taken;
}

bool JoystickPorts::takes(const JoystickKey& key) const {
  return (setInUse(JoystickDevice::kKeypad) && joystickLinesOf(JoystickKeySet::kKeypad, key)) ||
         (setInUse(JoystickDevice::kCursorKeys) &&
          joystickLinesOf(JoystickKeySet::kCursorKeys, key));
}

void JoystickPorts::releaseAll() {
  keypad_.releaseAll();
  cursorKeys_.releaseAll();
}

std::array<uint8_t, 2> JoystickPorts::lines() const {
  std::array<uint8_t, 2> lines{};
  for (size_t port = 0; port < 2; ++port) {
    const JoystickChoice& choice = choices_[port];
    switch (choice.device) {
      case JoystickDevice::kKeypad:
        lines[port] = keypad_.lines();
        break;
      case JoystickDevice::kCursorKeys:
        lines[port] = cursorKeys_.lines();
        break;
      case JoystickDevice::kGamepad:
        if (pads_ != nullptr) {
          // The choice is a place in the current list, looked up at each call; a place past the
          // end leaves the port's lines at 0, all open.
          const std::vector<Gamepad> pads = pads_->pads();
          if (choice.gamepad < static_cast<int>(pads.size()))
            lines[port] = pads_->lines(pads[static_cast<size_t>(choice.gamepad)].id);
        }
        break;
      case JoystickDevice::kNone:
        break;
    }
  }
  return lines;
}

}  // namespace tamo

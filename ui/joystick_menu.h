#pragma once

// "Machine" > "Joystick": what drives each control port in the window. "Port 1" and "Port 2"
// each offer "None", "Keyboard" (the numeric keypad), "Keyboard (Cursor Keys)" and one entry
// per game controller plugged in ("No gamepad found" while there is none); "Swap Ports"
// (Ctrl+Shift+J) exchanges the two. Keys a joystick takes go to its port at once.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/gamepads.h"
#include "ui/joystick_ports.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace tamo {

// A host key event as the joysticks see it: keypad keys carry Qt's keypad modifier, and
// the right Control key is told from the left by its native key.
JoystickKey joystickKeyOf(const QKeyEvent& event);

class JoystickMenu {
 public:
  // Adds "Joystick" to `machine`. `pads` may be null (no controllers); it must outlive this.
  JoystickMenu(QMenu& machine, GamepadSource* pads);

  void choose(int port, const JoystickChoice& choice);
  const JoystickChoice& choice(int port) const { return ports_.choice(port); }
  void swap();
  QAction* swapAction() const { return swap_; }
  QMenu* portMenu(int port) const { return portMenus_[port == 1 ? 0 : 1]; }

  // True when a joystick took the key: it must not reach the keyboard.
  bool keyPress(const QKeyEvent& event);
  bool keyRelease(const QKeyEvent& event);
  void releaseAll() { ports_.releaseAll(); }

  // Takes the controllers' news (the menus follow pads plugged in or out); then the lines
  // the two ports' switches close now: [0] port 1, [1] port 2.
  std::array<uint8_t, 2> poll();
  std::array<uint8_t, 2> lines() const { return ports_.lines(); }

  // Called after the user changed a port's choice (by its menu or by swapping).
  std::function<void()> chosen;

 private:
  void showChoices();
  void fillPortMenu(int port);

  struct Entry {
    QAction* action;
    int port;
    JoystickChoice choice;
  };
  GamepadSource* pads_;
  JoystickPorts ports_;
  std::vector<Entry> entries_;  // the checkable entries of both port menus
  std::array<QMenu*, 2> portMenus_{};
  QAction* swap_ = nullptr;
};

}  // namespace tamo

#pragma once

// The C64's two control ports as CIA 1's pins meet them. Port 2's five switches close port
// A's lines 0-4 to ground, port 1's port B's lines 0-4; port B's lines are the keyboard's
// rows and port A's its columns, so a held key carries a pull from one port to the other and
// a port-1 direction reads as the keys of its row. Port 1's fire line (PB4) is also the
// VIC-II's light pen input. The paddles of a port reach the SID's POTX/POTY through an
// analogue switch that CIA 1's PA6 (port 1) and PA7 (port 2) close.
//
// Everything here is what the pins read from outside: it fits any CIA that asks for its
// port inputs given what it drives.

#include <array>
#include <cstdint>

#include "c64/keyboard_matrix.h"
#include "common/joystick.h"

namespace tamo::c64 {

// The pot lines a SID reads: 0-255 each, 255 with nothing connected.
struct PotLines {
  uint8_t x = 0xFF;
  uint8_t y = 0xFF;
  friend constexpr bool operator==(PotLines, PotLines) = default;
  template <typename Archive>
  void serialize(Archive& a) {
    a(x, y);
  }
};

class ControlPorts {
 public:
  // The switches each port's joystick closes now (JoystickLine bits).
  void setJoysticks(uint8_t port1, uint8_t port2) {
    closed_ = {static_cast<uint8_t>(port1 & kJoystickLines),
               static_cast<uint8_t>(port2 & kJoystickLines)};
  }
  uint8_t joystick(int port) const { return closed_[port == 1 ? 0 : 1]; }

  // The paddles of `port` (1 or 2): a pair's positions as its pot lines charge.
  void setPaddles(int port, PotLines paddles) { paddles_[port == 1 ? 0 : 1] = paddles; }

  // What pulls CIA 1's port A (`port` 0) or port B (1) pins low from outside while the chip
  // drives `outputA` and `outputB` and `matrix` holds its keys: a 0 bit is a pulled pin.
  uint8_t inputs(int port, uint8_t outputA, uint8_t outputB, const KeyboardMatrix& matrix) const;

  // Whether the light pen line (PB4) is low now.
  bool lightPenLow(uint8_t outputA, uint8_t outputB, const KeyboardMatrix& matrix) const {
    return (outputB & inputs(1, outputA, outputB, matrix) & kJoystickFire) == 0;
  }

  // The pot lines the SID sees while CIA 1 drives `outputA`: port 1's paddles with PA6 high,
  // port 2's with PA7 high, both in parallel with both high, none with neither.
  PotLines potLines(uint8_t outputA) const;

  // What is held on the ports: the switches (only the five lines) and the paddles.
  template <typename Archive>
  void serialize(Archive& a) {
    a(closed_, paddles_);
    if constexpr (requires { a.fail(); }) {
      if (((closed_[0] | closed_[1]) & ~kJoystickLines) != 0) a.fail();
    }
  }

 private:
  std::array<uint8_t, 2> closed_{};
  std::array<PotLines, 2> paddles_{};
};

}  // namespace tamo::c64

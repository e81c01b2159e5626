#include "c64/control_ports.h"

namespace tamo::c64 {

namespace {

// Two paddles in parallel: the resistances, and so the counts of charging time, combine as
// a * b / (a + b); 255 stands for an open line.
uint8_t parallel(uint8_t a, uint8_t b) {
  if (a == 0xFF) return b;
  if (b == 0xFF) return a;
  if (a + b == 0) return 0;
  return static_cast<uint8_t>(a * b / (a + b));
}

}  // namespace

uint8_t ControlPorts::inputs(int port, uint8_t outputA, uint8_t outputB,
                             const KeyboardMatrix& matrix) const {
  // A line is low when its own driver or joystick pulls it; the matrix carries the lows of
  // the other port's lines to it through the held keys.
  const auto linesA = static_cast<uint8_t>(outputA & ~closed_[1]);
  const auto linesB = static_cast<uint8_t>(outputB & ~closed_[0]);
  if (port == 0) return static_cast<uint8_t>(~closed_[1] & matrix.columnsPulled(linesB));
  return static_cast<uint8_t>(~closed_[0] & matrix.rowsPulled(linesA));
}

PotLines ControlPorts::potLines(uint8_t outputA) const {
  const bool port1 = (outputA & 0x40) != 0;
  const bool port2 = (outputA & 0x80) != 0;
  PotLines seen;
  if (port1 && port2) {
    seen.x = parallel(paddles_[0].x, paddles_[1].x);
    seen.y = parallel(paddles_[0].y, paddles_[1].y);
  } else if (port1) {
    seen = paddles_[0];
  } else if (port2) {
    seen = paddles_[1];
  }
  return seen;
}

}  // namespace tamo::c64

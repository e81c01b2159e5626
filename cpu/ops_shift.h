#pragma once

// Shifts and rotates by one bit, on the accumulator or a memory cell.

#include "cpu/patterns.h"

namespace tamo::op {

// Left: bit 7 goes to C, `carryIn` enters bit 0. Right: bit 0 goes to C, `carryIn` enters bit 7.
template <bool Left, bool Rotate>
struct Shift {
  template <typename State>
  static uint8_t apply(State& m, uint8_t operand) {
    const uint8_t carryIn = Rotate ? m.Cflag : 0;
    uint8_t result;
    if constexpr (Left) {
      result = static_cast<uint8_t>(operand << 1 | carryIn);
      m.Cflag = operand >> 7;
    } else {
      result = static_cast<uint8_t>(operand >> 1 | carryIn << 7);
      m.Cflag = operand & 1;
    }
    noteShift(m, result);
    pattern::setZN(m, result);
    return result;
  }
};

using ShiftLeft = Shift<true, false>;
using ShiftRight = Shift<false, false>;
using RotateLeft = Shift<true, true>;
using RotateRight = Shift<false, true>;

}  // namespace tamo::op

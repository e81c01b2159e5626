#pragma once

// Shifts and rotates by one bit, on the accumulator or a memory cell.

#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

// Left: bit 7 goes to C, `carryIn` enters bit 0. Right: bit 0 goes to C, `carryIn` enters bit 7.
template <bool Left, bool Rotate>
struct Shift {
  static uint8_t apply(Machine& m, uint8_t operand) {
    const uint8_t carryIn = Rotate ? m.Cflag : 0;
    if constexpr (Left) {
      m.adder = static_cast<uint8_t>(operand << 1 | carryIn);
      m.Cflag = operand >> 7;
    } else {
      m.adder = static_cast<uint8_t>(operand >> 1 | carryIn << 7);
      m.Cflag = operand & 1;
    }
    pattern::setZN(m, m.adder);
    return m.adder;
  }
};

using ShiftLeft = Shift<true, false>;
using ShiftRight = Shift<false, false>;
using RotateLeft = Shift<true, true>;
using RotateRight = Shift<false, true>;

}  // namespace tamo::op

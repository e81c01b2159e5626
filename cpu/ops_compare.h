#pragma once

// Compares, increments and decrements. None of them touches V; the increments leave C alone.

#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

template <uint8_t Machine::*Register>
struct Compare {
  static void apply(Machine& m, uint8_t operand) {
    m.compareval = operand;
    const uint8_t reg = m.*Register;
    m.Zflag = reg == operand;
    m.Cflag = reg >= operand;
    m.Nflag = static_cast<uint8_t>(reg - operand) >> 7;
  }
};

// Memory increment (+1) or decrement (-1), wrapping within the byte.
template <int Delta>
struct Increment {
  static uint8_t apply(Machine& m, uint8_t operand) {
    const uint8_t result = static_cast<uint8_t>(operand + Delta);
    pattern::setZN(m, result);
    return result;
  }
};

template <uint8_t Machine::*Register, int Delta>
struct IncrementRegister {
  static void apply(Machine& m, int32_t) { m.*Register = Increment<Delta>::apply(m, m.*Register); }
};

}  // namespace tamo::op

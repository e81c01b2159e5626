#pragma once

// Compares, increments and decrements. None of them touches V; the increments leave C alone.

#include "cpu/patterns.h"

namespace tamo::op {

template <reg::Register Register>
struct Compare {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    noteCompare(m, operand);
    const uint8_t value = reg::field<Register>(m);
    m.Zflag = value == operand;
    m.Cflag = value >= operand;
    m.Nflag = static_cast<uint8_t>(value - operand) >> 7;
  }
};

// Memory increment (+1) or decrement (-1), wrapping within the byte.
template <int Delta>
struct Increment {
  template <typename State>
  static uint8_t apply(State& m, uint8_t operand) {
    const uint8_t result = static_cast<uint8_t>(operand + Delta);
    pattern::setZN(m, result);
    return result;
  }
};

template <reg::Register Register, int Delta>
struct IncrementRegister {
  template <typename State>
  static void apply(State& m, int32_t) {
    reg::field<Register>(m) = Increment<Delta>::apply(m, reg::field<Register>(m));
  }
};

}  // namespace tamo::op

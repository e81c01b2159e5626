#pragma once

// Add, subtract and logical operations. ADC and SBC are always binary: the D flag is stored
// but never consulted.

#include "cpu/patterns.h"

namespace tamo::op {

struct AddWithCarry {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    const int sum = m.Accumulator + operand + m.Cflag;
    const uint8_t result = static_cast<uint8_t>(sum);
    m.Cflag = sum > 0xFF;
    m.Vflag = ((m.Accumulator ^ result) & (operand ^ result)) >> 7;
    m.Accumulator = result;
    pattern::setZN(m, result);
  }
};

// C set afterwards means no borrow occurred.
struct SubtractWithBorrow {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    const int difference = m.Accumulator - operand - (1 - m.Cflag);
    const uint8_t result = static_cast<uint8_t>(difference);
    m.Cflag = difference >= 0;
    m.Vflag = ((m.Accumulator ^ operand) & (m.Accumulator ^ result)) >> 7;
    m.Accumulator = result;
    pattern::setZN(m, result);
  }
};

struct And {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator &= operand;
    pattern::setZN(m, m.Accumulator);
  }
};

struct Or {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator |= operand;
    pattern::setZN(m, m.Accumulator);
  }
};

struct ExclusiveOr {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator ^= operand;
    pattern::setZN(m, m.Accumulator);
  }
};

// N and V come from the operand itself, Z from A AND operand.
struct BitTest {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    const auto anded = static_cast<int16_t>(m.Accumulator & operand);
    noteBitTest(m, anded);
    m.Zflag = anded == 0;
    m.Vflag = (operand >> 6) & 1;
    m.Nflag = operand >> 7;
  }
};

}  // namespace tamo::op

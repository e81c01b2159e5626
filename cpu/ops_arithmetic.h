#pragma once

// Add, subtract and logical operations. ADC and SBC are always binary: the D flag is stored
// but never consulted.

#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

struct AddWithCarry {
  static void apply(Machine& m, uint8_t operand) {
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
  static void apply(Machine& m, uint8_t operand) {
    const int difference = m.Accumulator - operand - (1 - m.Cflag);
    const uint8_t result = static_cast<uint8_t>(difference);
    m.Cflag = difference >= 0;
    m.Vflag = ((m.Accumulator ^ operand) & (m.Accumulator ^ result)) >> 7;
    m.Accumulator = result;
    pattern::setZN(m, result);
  }
};

struct And {
  static void apply(Machine& m, uint8_t operand) {
    m.Accumulator &= operand;
    pattern::setZN(m, m.Accumulator);
  }
};

struct Or {
  static void apply(Machine& m, uint8_t operand) {
    m.Accumulator |= operand;
    pattern::setZN(m, m.Accumulator);
  }
};

struct ExclusiveOr {
  static void apply(Machine& m, uint8_t operand) {
    m.Accumulator ^= operand;
    pattern::setZN(m, m.Accumulator);
  }
};

// N and V come from the operand itself, Z from A AND operand.
struct BitTest {
  static void apply(Machine& m, uint8_t operand) {
    m.value = m.Accumulator & operand;
    m.Zflag = m.value == 0;
    m.Vflag = (operand >> 6) & 1;
    m.Nflag = operand >> 7;
  }
};

}  // namespace tamo::op

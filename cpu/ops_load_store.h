#pragma once

// Loads, stores and register transfers.

#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

template <uint8_t Machine::*Register>
struct Load {
  static void apply(Machine& m, uint8_t operand) {
    m.*Register = operand;
    pattern::setZN(m, operand);
  }
};

template <uint8_t Machine::*Register>
struct Store {
  static uint8_t source(const Machine& m) { return m.*Register; }
};

// TXS is the one transfer that leaves the flags alone.
template <uint8_t Machine::*From, uint8_t Machine::*To, bool SetsFlags = true>
struct Transfer {
  static void apply(Machine& m, int32_t) {
    m.*To = m.*From;
    if constexpr (SetsFlags) pattern::setZN(m, m.*To);
  }
};

}  // namespace tamo::op

#pragma once

// Loads, stores and register transfers.

#include "cpu/patterns.h"

namespace tamo::op {

template <reg::Register Register>
struct Load {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    reg::field<Register>(m) = operand;
    pattern::setZN(m, operand);
  }
};

template <reg::Register Register>
struct Store {
  template <typename State>
  static uint8_t source(const State& m) {
    return reg::field<Register>(m);
  }
};

// TXS is the one transfer that leaves the flags alone.
template <reg::Register From, reg::Register To, bool SetsFlags = true>
struct Transfer {
  template <typename State>
  static void apply(State& m, int32_t) {
    reg::field<To>(m) = reg::field<From>(m);
    if constexpr (SetsFlags) pattern::setZN(m, reg::field<To>(m));
  }
};

}  // namespace tamo::op

/*
 * Operations for the Implied pattern, which adds the cycles and steps over the single opcode byte
 * after apply returns, so they change only registers, flags and stack.
 */
#pragma once

// Stack, flag and no-operation instructions.

#include "cpu/patterns.h"

namespace tamo::op {

struct Php {
  template <typename State>
  static void apply(State& m, int32_t) {
    // Must come before the push, which sends the cpustat held in the record.
    m.packstatus();
    m.push(record(m).cpustat);
  }
};

struct Plp {
  template <typename State>
  static void apply(State& m, int32_t) {
    m.unpackstatus(m.pull());
  }
};

struct Pha {
  template <typename State>
  static void apply(State& m, int32_t) {
    m.push(m.Accumulator);
  }
};

struct Pla {
  template <typename State>
  static void apply(State& m, int32_t) {
    m.Accumulator = m.pull();
    pattern::setZN(m, m.Accumulator);
  }
};

template <reg::Register Flag, uint8_t Value>
struct SetFlag {
  template <typename State>
  static void apply(State& m, int32_t) {
    reg::field<Flag>(m) = Value;
  }
};

struct Nop {
  template <typename State>
  static void apply(State&, int32_t) {}
};

}  // namespace tamo::op

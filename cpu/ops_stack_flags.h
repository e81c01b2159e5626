#pragma once

// Stack, flag and no-operation instructions.

#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

struct Php {
  static void apply(Machine& m, int32_t) {
    m.packstatus();
    m.push(m.cpustat);
  }
};

struct Plp {
  static void apply(Machine& m, int32_t) { m.unpackstatus(m.pull()); }
};

struct Pha {
  static void apply(Machine& m, int32_t) { m.push(m.Accumulator); }
};

struct Pla {
  static void apply(Machine& m, int32_t) {
    m.Accumulator = m.pull();
    pattern::setZN(m, m.Accumulator);
  }
};

template <uint8_t Machine::*Flag, uint8_t Value>
struct SetFlag {
  static void apply(Machine& m, int32_t) { m.*Flag = Value; }
};

struct Nop {
  static void apply(Machine&, int32_t) {}
};

}  // namespace tamo::op

#pragma once

// Stack, flag and no-operation instructions.

#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

struct Php {
  static void apply(Machine& m) {
    m.packstatus();
    m.push(m.cpustat);
  }
};

struct Plp {
  static void apply(Machine& m) { m.unpackstatus(m.pull()); }
};

struct Pha {
  static void apply(Machine& m) { m.push(m.Accumulator); }
};

struct Pla {
  static void apply(Machine& m) {
    m.Accumulator = m.pull();
    pattern::setZN(m, m.Accumulator);
  }
};

template <uint8_t Machine::*Flag, uint8_t Value>
struct SetFlag {
  static void apply(Machine& m) { m.*Flag = Value; }
};

struct Nop {
  static void apply(Machine&) {}
};

}  // namespace tamo::op

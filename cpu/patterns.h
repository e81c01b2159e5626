#pragma once

// How an instruction uses its operand. A handler is one of these patterns joined with an
// addressing mode and an operation; each pattern moves PC past the instruction and adds the
// opcode's fixed cycle count.

#include <cstdint>
#include <type_traits>

#include "core/machine.h"
#include "cpu/addressing.h"

namespace tamo::pattern {

inline void setZN(Machine& m, uint8_t result) {
  m.Zflag = result == 0;
  m.Nflag = result >> 7;
}

inline void advance(Machine& m, int32_t bytes, int32_t cycles) {
  m.PC = (m.PC + bytes) & mode::kAddressMask;
  m.cycles += cycles;
}

// Operation(m, operand): loads, arithmetic, logic, compares.
template <typename Mode, typename Operation, int Cycles>
struct Read {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  static void run(Machine& m) {
    Operation::apply(m, mode::readOperand<Mode>(m));
    advance(m, Mode::kBytes, Cycles);
  }
};

// Operation::source(m) is written to the effective address.
template <typename Mode, typename Operation, int Cycles>
struct Write {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  static void run(Machine& m) {
    m.store(mode::effectiveAddress<Mode>(m), Operation::source(m));
    advance(m, Mode::kBytes, Cycles);
  }
};

// result = Operation::apply(m, operand), written back where the operand came from.
template <typename Mode, typename Operation, int Cycles>
struct Modify {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  static void run(Machine& m) {
    if constexpr (std::is_same_v<Mode, mode::Accumulator>) {
      m.Accumulator = Operation::apply(m, m.Accumulator);
    } else {
      const int32_t address = mode::effectiveAddress<Mode>(m);
      m.store(address, Operation::apply(m, m.mem[address]));
    }
    advance(m, Mode::kBytes, Cycles);
  }
};

// Operation::apply(m) on registers or flags only.
template <typename Operation, int Cycles>
struct Implied {
  using AddressMode = mode::Implied;
  static constexpr int kCycles = Cycles;
  static void run(Machine& m) {
    Operation::apply(m);
    advance(m, 1, Cycles);
  }
};

// Operation::apply(m) sets PC itself (jumps, calls, returns).
template <typename Mode, typename Operation, int Cycles>
struct Jump {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  static void run(Machine& m) {
    Operation::apply(m);
    m.cycles += Cycles;
  }
};

// Taken when the flag equals `Taken`; only a taken branch adds cycles.
template <uint8_t Machine::*Flag, uint8_t Taken>
struct Branch {
  struct AddressMode {
    static constexpr AddressingMode kMode = AddressingMode::kRelative;
    static constexpr int32_t kBytes = 2;
  };
  static constexpr int kCycles = 2;
  static void run(Machine& m) {
    m.offset = mode::operandByte(m, 1);
    if (m.*Flag != Taken) {
      m.PC = (m.PC + 2) & mode::kAddressMask;
      return;
    }
    const int32_t displacement = m.offset < 128 ? m.offset : m.offset - 256;
    advance(m, 2 + displacement, kCycles);
  }
};

// Counts the opcodes the original table lacked, so tools can tell whether code kept to it.
template <typename Handler>
struct OffTable : Handler {
  static void run(Machine& m) {
    ++m.offTableInstructions;
    Handler::run(m);
  }
};

}  // namespace tamo::pattern

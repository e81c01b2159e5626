#pragma once

// How an instruction uses its operand. A handler is one of these patterns joined with an
// addressing mode and an operation. A handler gets the address of its opcode and returns
// the address of the next instruction, so the program counter stays in a register while a
// pass runs; each pattern also adds the opcode's fixed cycle count. Handlers work on any
// state with the record's field names (`State`): the machine record, or the local copy a
// pass keeps of its registers.

#include <cstdint>
#include <type_traits>

#include "cpu/addressing.h"
#include "cpu/registers.h"

namespace tamo::pattern {

template <typename State>
void setZN(State& m, uint8_t result) {
  m.Zflag = result == 0;
  m.Nflag = result >> 7;
}

template <typename State>
int32_t advance(State& m, int32_t pc, int32_t bytes, int32_t cycles) {
  m.cycles += cycles;
  return (pc + bytes) & mode::kAddressMask;
}

// Operation(m, operand): loads, arithmetic, logic, compares.
template <typename Mode, typename Operation, int Cycles>
struct Read {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  static constexpr bool kRaisesReports = mode::raisesReports<Mode>();
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    Operation::apply(m, mode::readOperand<Mode>(m, pc));
    return advance(m, pc, Mode::kBytes, Cycles);
  }
};

// Operation::source(m) is written to the effective address.
template <typename Mode, typename Operation, int Cycles>
struct Write {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    m.store(mode::effectiveAddress<Mode>(m, pc), Operation::source(m));
    return advance(m, pc, Mode::kBytes, Cycles);
  }
};

// result = Operation::apply(m, operand), written back where the operand came from.
template <typename Mode, typename Operation, int Cycles>
struct Modify {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    if constexpr (std::is_same_v<Mode, mode::Accumulator>) {
      m.Accumulator = Operation::apply(m, m.Accumulator);
    } else {
      const int32_t address = mode::effectiveAddress<Mode>(m, pc);
      m.store(address, Operation::apply(m, record(m).mem[address]));
    }
    return advance(m, pc, Mode::kBytes, Cycles);
  }
};

// Operation::apply(m, pc) on registers or flags only.
template <typename Operation, int Cycles>
struct Implied {
  using AddressMode = mode::Implied;
  static constexpr int kCycles = Cycles;
  static constexpr bool kRaisesReports = mode::raisesReports<Operation>();
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    Operation::apply(m, pc);
    return advance(m, pc, 1, Cycles);
  }
};

// Operation::apply(m, pc) gives the next PC itself (jumps, calls, returns).
template <typename Mode, typename Operation, int Cycles>
struct Jump {
  using AddressMode = Mode;
  static constexpr int kCycles = Cycles;
  static constexpr bool kRaisesReports = mode::raisesReports<Operation>();
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    m.cycles += Cycles;
    return Operation::apply(m, pc);
  }
};

// Taken when the flag equals `Taken`; only a taken branch adds cycles.
template <reg::Register Flag, uint8_t Taken>
struct Branch {
  struct AddressMode {
    static constexpr AddressingMode kMode = AddressingMode::kRelative;
    static constexpr int32_t kBytes = 2;
  };
  static constexpr int kCycles = 2;
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    const uint8_t operand = mode::operandByte(m, pc, 1);
    record(m).offset = operand;
    if (reg::field<Flag>(m) != Taken) return (pc + 2) & mode::kAddressMask;
    // The operand is a two's-complement displacement.
    return advance(m, pc, 2 + static_cast<int8_t>(operand), kCycles);
  }
};

// Counts the opcodes the original table lacked, so tools can tell whether code kept to it.
template <typename Handler>
struct OffTable : Handler {
  template <typename State>
  static int32_t run(State& m, int32_t pc) {
    ++record(m).offTableInstructions;
    return Handler::run(m, pc);
  }
};

}  // namespace tamo::pattern

#pragma once

// Effective-address rules of the data addressing modes. Every address is reduced to 16 bits
// as the 6510 does; the indexed modes also give the full sum, which the memory-limit test of
// three loads inspects. Each rule works on any state with the record's field names: the
// machine record itself, or a pass's local copy of its registers.

#include <cstdint>

#include "cpu/opcode_table.h"
#include "cpu/registers.h"

namespace tamo::mode {

constexpr int32_t kAddressMask = 0xFFFF;

template <typename State>
uint8_t operandByte(const State& m, int32_t pc, int32_t n) {
  return record(m).mem[(pc + n) & kAddressMask];
}
template <typename State>
int32_t operandWord(const State& m, int32_t pc) {
  return operandByte(m, pc, 1) | operandByte(m, pc, 2) << 8;
}
template <typename State>
int32_t zeroPageWord(const State& m, uint8_t pointer) {
  return record(m).mem[pointer] | record(m).mem[static_cast<uint8_t>(pointer + 1)] << 8;
}

struct Implied {
  static constexpr AddressingMode kMode = AddressingMode::kImplied;
  static constexpr int32_t kBytes = 1;
};

struct Accumulator {
  static constexpr AddressingMode kMode = AddressingMode::kAccumulator;
  static constexpr int32_t kBytes = 1;
};

struct Immediate {
  static constexpr AddressingMode kMode = AddressingMode::kImmediate;
  static constexpr int32_t kBytes = 2;
  template <typename State>
  static uint8_t read(State& m, int32_t pc) {
    return operandByte(m, pc, 1);
  }
};

struct ZeroPage {
  static constexpr AddressingMode kMode = AddressingMode::kZeroPage;
  static constexpr int32_t kBytes = 2;
  template <typename State>
  static int32_t fullAddress(const State& m, int32_t pc) {
    return operandByte(m, pc, 1);
  }
};

template <reg::Register Index, AddressingMode Mode>
struct ZeroPageIndexed {
  static constexpr AddressingMode kMode = Mode;
  static constexpr int32_t kBytes = 2;
  template <typename State>
  static int32_t fullAddress(State& m, int32_t pc) {
    return static_cast<uint8_t>(operandByte(m, pc, 1) + reg::field<Index>(m));
  }
};
using ZeroPageX = ZeroPageIndexed<reg::Xreg, AddressingMode::kZeroPageX>;
using ZeroPageY = ZeroPageIndexed<reg::Yreg, AddressingMode::kZeroPageY>;

struct Absolute {
  static constexpr AddressingMode kMode = AddressingMode::kAbsolute;
  static constexpr int32_t kBytes = 3;
  template <typename State>
  static int32_t fullAddress(const State& m, int32_t pc) {
    return operandWord(m, pc);
  }
};

template <reg::Register Index, AddressingMode Mode>
struct AbsoluteIndexed {
  static constexpr AddressingMode kMode = Mode;
  static constexpr int32_t kBytes = 3;
  template <typename State>
  static int32_t fullAddress(State& m, int32_t pc) {
    return operandWord(m, pc) + reg::field<Index>(m);
  }
};
using AbsoluteX = AbsoluteIndexed<reg::Xreg, AddressingMode::kAbsoluteX>;
using AbsoluteY = AbsoluteIndexed<reg::Yreg, AddressingMode::kAbsoluteY>;

// (zp,X): the pointer and its second byte both stay in page zero.
struct IndexedIndirect {
  static constexpr AddressingMode kMode = AddressingMode::kIndexedIndirect;
  static constexpr int32_t kBytes = 2;
  template <typename State>
  static int32_t fullAddress(const State& m, int32_t pc) {
    return zeroPageWord(m, static_cast<uint8_t>(operandByte(m, pc, 1) + m.Xreg));
  }
};

// (zp),Y: the pointer stays in page zero, Y is added to the address it holds.
struct IndirectIndexed {
  static constexpr AddressingMode kMode = AddressingMode::kIndirectIndexed;
  static constexpr int32_t kBytes = 2;
  template <typename State>
  static int32_t fullAddress(State& m, int32_t pc) {
    record(m).IAL = operandByte(m, pc, 1);
    return zeroPageWord(m, record(m).IAL) + m.Yreg;
  }
};

// JMP (abs): the pointer is the operand word; the jump reads the target itself.
struct Indirect {
  static constexpr AddressingMode kMode = AddressingMode::kIndirect;
  static constexpr int32_t kBytes = 3;
};

// The effective address of a memory mode, reduced to 16 bits.
template <typename Mode, typename State>
int32_t effectiveAddress(State& m, int32_t pc) {
  record(m).address = Mode::fullAddress(m, pc) & kAddressMask;
  return record(m).address;
}

// A memory mode whose loads report an address past the end of the 64 KB space.
template <typename Mode>
struct LimitChecked : Mode {
  static constexpr bool kRaisesReports = true;
  template <typename State>
  static int32_t fullAddress(State& m, int32_t pc) {
    const int32_t full = Mode::fullAddress(m, pc);
    if (full > kAddressMask) [[unlikely]]
      record(m).raiseReport("memory limit breached");
    return full;
  }
};

// The operand byte of a mode: the immediate byte, or the cell at the effective address.
template <typename Mode, typename State>
uint8_t readOperand(State& m, int32_t pc) {
  if constexpr (requires { Mode::read(m, pc); }) {
    return Mode::read(m, pc);
  } else {
    return record(m).mem[effectiveAddress<Mode>(m, pc)];
  }
}

// Whether a mode or an operation may raise a report, which the run loop shows before the
// next instruction.
template <typename T>
constexpr bool raisesReports() {
  if constexpr (requires { T::kRaisesReports; }) {
    return T::kRaisesReports;
  } else {
    return false;
  }
}

}  // namespace tamo::mode

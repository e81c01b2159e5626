#pragma once

// Effective-address rules of the data addressing modes. Every address is reduced to 16 bits
// as the 6510 does; the indexed modes also give the full sum, which the memory-limit test of
// three loads inspects.

#include <cstdint>

#include "core/machine.h"
#include "cpu/opcode_table.h"

namespace tamo::mode {

constexpr int32_t kAddressMask = 0xFFFF;

inline uint8_t operandByte(const Machine& m, int32_t pc, int32_t n) {
  return m.mem[(pc + n) & kAddressMask];
}
inline int32_t operandWord(const Machine& m, int32_t pc) {
  return operandByte(m, pc, 1) | operandByte(m, pc, 2) << 8;
}
inline int32_t zeroPageWord(const Machine& m, uint8_t pointer) {
  return m.mem[pointer] | m.mem[static_cast<uint8_t>(pointer + 1)] << 8;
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
  static uint8_t read(Machine& m, int32_t pc) { return operandByte(m, pc, 1); }
};

struct ZeroPage {
  static constexpr AddressingMode kMode = AddressingMode::kZeroPage;
  static constexpr int32_t kBytes = 2;
  static int32_t fullAddress(const Machine& m, int32_t pc) { return operandByte(m, pc, 1); }
};

template <uint8_t Machine::*Index, AddressingMode Mode>
struct ZeroPageIndexed {
  static constexpr AddressingMode kMode = Mode;
  static constexpr int32_t kBytes = 2;
  static int32_t fullAddress(const Machine& m, int32_t pc) {
    return static_cast<uint8_t>(operandByte(m, pc, 1) + m.*Index);
  }
};
using ZeroPageX = ZeroPageIndexed<&Machine::Xreg, AddressingMode::kZeroPageX>;
using ZeroPageY = ZeroPageIndexed<&Machine::Yreg, AddressingMode::kZeroPageY>;

struct Absolute {
  static constexpr AddressingMode kMode = AddressingMode::kAbsolute;
  static constexpr int32_t kBytes = 3;
  static int32_t fullAddress(const Machine& m, int32_t pc) { return operandWord(m, pc); }
};

template <uint8_t Machine::*Index, AddressingMode Mode>
struct AbsoluteIndexed {
  static constexpr AddressingMode kMode = Mode;
  static constexpr int32_t kBytes = 3;
  static int32_t fullAddress(const Machine& m, int32_t pc) { return operandWord(m, pc) + m.*Index; }
};
using AbsoluteX = AbsoluteIndexed<&Machine::Xreg, AddressingMode::kAbsoluteX>;
using AbsoluteY = AbsoluteIndexed<&Machine::Yreg, AddressingMode::kAbsoluteY>;

// (zp,X): the pointer and its second byte both stay in page zero.
struct IndexedIndirect {
  static constexpr AddressingMode kMode = AddressingMode::kIndexedIndirect;
  static constexpr int32_t kBytes = 2;
  static int32_t fullAddress(const Machine& m, int32_t pc) {
    return zeroPageWord(m, static_cast<uint8_t>(operandByte(m, pc, 1) + m.Xreg));
  }
};

// (zp),Y: the pointer stays in page zero, Y is added to the address it holds.
struct IndirectIndexed {
  static constexpr AddressingMode kMode = AddressingMode::kIndirectIndexed;
  static constexpr int32_t kBytes = 2;
  static int32_t fullAddress(Machine& m, int32_t pc) {
    m.IAL = operandByte(m, pc, 1);
    return zeroPageWord(m, m.IAL) + m.Yreg;
  }
};

// JMP (abs): the pointer is the operand word; the jump reads the target itself.
struct Indirect {
  static constexpr AddressingMode kMode = AddressingMode::kIndirect;
  static constexpr int32_t kBytes = 3;
};

// The effective address of a memory mode, reduced to 16 bits.
template <typename Mode>
int32_t effectiveAddress(Machine& m, int32_t pc) {
  m.address = Mode::fullAddress(m, pc) & kAddressMask;
  return m.address;
}

// A memory mode whose loads report an address past the end of the 64 KB space first.
template <typename Mode>
struct LimitChecked : Mode {
  static int32_t fullAddress(Machine& m, int32_t pc) {
    const int32_t full = Mode::fullAddress(m, pc);
    if (full > kAddressMask) [[unlikely]]
      m.raiseReport("memory limit breached");
    return full;
  }
};

// The operand byte of a mode: the immediate byte, or the cell at the effective address.
template <typename Mode>
uint8_t readOperand(Machine& m, int32_t pc) {
  if constexpr (requires { Mode::read(m, pc); }) {
    return Mode::read(m, pc);
  } else {
    return m.mem[effectiveAddress<Mode>(m, pc)];
  }
}

}  // namespace tamo::mode

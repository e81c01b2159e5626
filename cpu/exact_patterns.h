#pragma once

// The exact 6510's generic pieces: addressing modes that fetch their operands through the
// processor's memory, and access patterns that join a mode with an operation and give the
// cycles the instruction took. Every piece is a template over the processor type `C`, which
// offers fetch(), read(), write(), push(), pull(), the program counter `pc` and the machine
// record `state` (see cpu/exact_6510.h).

#include <cstdint>
#include <type_traits>

#include "core/machine.h"
#include "cpu/ops_exact.h"

namespace tamo::exact {

// An operand address; `unfixed` is the address with the index added to the low byte only,
// which the chip reads first while it carries into the high byte.
struct Target {
  uint16_t address;
  uint16_t unfixed;
};

template <typename C>
uint16_t fetchWord(C& c) {
  const uint8_t low = c.fetch();
  return static_cast<uint16_t>(low | c.fetch() << 8);
}

inline Target indexed(uint16_t base, uint8_t index) {
  const auto address = static_cast<uint16_t>(base + index);
  return {address, static_cast<uint16_t>((base & 0xFF00) | (address & 0x00FF))};
}

// --- addressing modes ---
// kIndexed: the mode may cross a page, costing a read of the unfixed address.

struct Accumulator {};

struct Immediate {};

struct ZeroPage {
  static constexpr bool kIndexed = false;
  template <typename C>
  static Target target(C& c) {
    const uint8_t address = c.fetch();
    return {address, address};
  }
};

// zp,X and zp,Y stay in page zero.
template <uint8_t Machine::*Index>
struct ZeroPageIndexed {
  static constexpr bool kIndexed = false;
  template <typename C>
  static Target target(C& c) {
    const uint8_t address = c.fetch() + c.state.*Index;
    return {address, address};
  }
};
using ZeroPageX = ZeroPageIndexed<&Machine::Xreg>;
using ZeroPageY = ZeroPageIndexed<&Machine::Yreg>;

struct Absolute {
  static constexpr bool kIndexed = false;
  template <typename C>
  static Target target(C& c) {
    const uint16_t address = fetchWord(c);
    return {address, address};
  }
};

template <uint8_t Machine::*Index>
struct AbsoluteIndexed {
  static constexpr bool kIndexed = true;
  template <typename C>
  static Target target(C& c) {
    return indexed(fetchWord(c), c.state.*Index);
  }
};
using AbsoluteX = AbsoluteIndexed<&Machine::Xreg>;
using AbsoluteY = AbsoluteIndexed<&Machine::Yreg>;

template <typename C>
uint16_t zeroPageWord(C& c, uint8_t pointer) {
  const uint8_t low = c.read(pointer);
  return static_cast<uint16_t>(low | c.read(static_cast<uint8_t>(pointer + 1)) << 8);
}

// (zp,X): the pointer and its second byte stay in page zero.
struct IndexedIndirect {
  static constexpr bool kIndexed = false;
  template <typename C>
  static Target target(C& c) {
    const uint16_t address = zeroPageWord(c, c.fetch() + c.state.Xreg);
    return {address, address};
  }
};

// (zp),Y: the pointer stays in page zero; Y is added to the address it holds.
struct IndirectIndexed {
  static constexpr bool kIndexed = true;
  template <typename C>
  static Target target(C& c) {
    return indexed(zeroPageWord(c, c.fetch()), c.state.Yreg);
  }
};

// --- access patterns: run(c) executes the rest of the instruction, returns its cycles ---

// Operation::apply(state, operand). An indexed mode that crosses a page reads the unfixed
// address first and takes one cycle more.
template <typename Mode, typename Operation, int Cycles>
struct Read {
  template <typename C>
  static int run(C& c) {
    if constexpr (std::is_same_v<Mode, Immediate>) {
      Operation::apply(c.state, c.fetch());
      return Cycles;
    } else {
      const Target t = Mode::target(c);
      const bool crossed = t.address != t.unfixed;
      if constexpr (Mode::kIndexed) {
        if (crossed) c.read(t.unfixed);
      }
      Operation::apply(c.state, c.read(t.address));
      return Cycles + crossed;
    }
  }
};

// Source::source(state) goes to the effective address; indexed modes always read the
// unfixed address first and take their full count.
template <typename Mode, typename Source, int Cycles>
struct Write {
  template <typename C>
  static int run(C& c) {
    const Target t = Mode::target(c);
    if constexpr (Mode::kIndexed) c.read(t.unfixed);
    c.write(t.address, Source::source(c.state));
    return Cycles;
  }
};

// Operation::apply(state, operand) gives the byte written back. The chip writes the
// unchanged byte first; only memory that reports such writes is shown them.
template <typename Mode, typename Operation, int Cycles>
struct Modify {
  template <typename C>
  static int run(C& c) {
    if constexpr (std::is_same_v<Mode, Accumulator>) {
      c.state.Accumulator = Operation::apply(c.state, c.state.Accumulator);
    } else {
      const Target t = Mode::target(c);
      if constexpr (Mode::kIndexed) c.read(t.unfixed);
      const uint8_t operand = c.read(t.address);
      c.writeUnchanged(t.address, operand);
      c.write(t.address, Operation::apply(c.state, operand));
    }
    return Cycles;
  }
};

// SHA, SHX, SHY, TAS: the stored value is Source AND (high byte of the base address + 1);
// when the index crosses a page, that value also replaces the high byte of the address.
template <typename Mode, typename Source>
struct StoreAndHigh {
  template <typename C>
  static int run(C& c) {
    const Target t = Mode::target(c);
    c.read(t.unfixed);
    const auto value = static_cast<uint8_t>(Source::source(c.state) & ((t.unfixed >> 8) + 1));
    const uint16_t address =
        t.address == t.unfixed ? t.address : static_cast<uint16_t>(value << 8 | (t.address & 0xFF));
    c.write(address, value);
    return std::is_same_v<Mode, IndirectIndexed> ? 6 : 5;
  }
};

// Operation::apply(state, 0) on registers and flags.
template <typename Operation, int Cycles>
struct Implied {
  template <typename C>
  static int run(C& c) {
    Operation::apply(c.state, 0);
    return Cycles;
  }
};

template <typename Source>
struct Push {
  template <typename C>
  static int run(C& c) {
    c.push(Source::source(c.state));
    return 3;
  }
};

template <typename Operation>
struct Pull {
  template <typename C>
  static int run(C& c) {
    Operation::apply(c.state, c.pull());
    return 4;
  }
};

struct StatusForPush {
  static uint8_t source(const Machine& m) { return op::pushedStatus(m, true); }
};

// PLP: an interrupt is still judged by the I flag as it was before.
struct PullStatus {
  template <typename C>
  static int run(C& c) {
    c.holdInterruptMask();
    op::pullStatus(c.state, c.pull());
    return 4;
  }
};

// CLI and SEI: an interrupt is still judged by the I flag as it was before.
template <uint8_t Value>
struct SetInterruptMask {
  template <typename C>
  static int run(C& c) {
    c.holdInterruptMask();
    c.state.Iflag = Value;
    return 2;
  }
};

// 2 cycles not taken, 3 taken, 4 taken onto another page.
template <uint8_t Machine::*Flag, uint8_t Taken>
struct Branch {
  template <typename C>
  static int run(C& c) {
    const auto offset = static_cast<int8_t>(c.fetch());
    if (c.state.*Flag != Taken) return 2;
    const auto target = static_cast<uint16_t>(c.pc + offset);
    const int cycles = 3 + ((target ^ c.pc) > 0xFF);
    c.pc = target;
    return cycles;
  }
};

struct JumpAbsolute {
  template <typename C>
  static int run(C& c) {
    c.pc = fetchWord(c);
    return 3;
  }
};

// The pointer's high byte comes from the same page: JMP ($xxFF) reads $xx00.
struct JumpIndirect {
  template <typename C>
  static int run(C& c) {
    const uint16_t pointer = fetchWord(c);
    const uint8_t low = c.read(pointer);
    const uint8_t high = c.read((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
    c.pc = static_cast<uint16_t>(low | high << 8);
    return 5;
  }
};

// Pushes the address of its own last byte, then reads that byte.
struct JumpSubroutine {
  template <typename C>
  static int run(C& c) {
    const uint8_t low = c.fetch();
    c.push(static_cast<uint8_t>(c.pc >> 8));
    c.push(static_cast<uint8_t>(c.pc));
    const uint8_t high = c.read(c.pc);
    c.pc = static_cast<uint16_t>(low | high << 8);
    return 6;
  }
};

struct ReturnFromSubroutine {
  template <typename C>
  static int run(C& c) {
    const uint8_t low = c.pull();
    const uint8_t high = c.pull();
    c.pc = static_cast<uint16_t>((low | high << 8) + 1);
    return 6;
  }
};

struct ReturnFromInterrupt {
  template <typename C>
  static int run(C& c) {
    op::pullStatus(c.state, c.pull());
    const uint8_t low = c.pull();
    const uint8_t high = c.pull();
    c.pc = static_cast<uint16_t>(low | high << 8);
    return 6;
  }
};

// BRK skips the byte after it, pushes that address and the status with bit 4 set, and
// enters the interrupt vector at $FFFE/$FFFF.
struct Break {
  template <typename C>
  static int run(C& c) {
    ++c.pc;
    c.enterInterrupt(0xFFFE, true);
    return 7;
  }
};

// The processor stops on its opcode until the machine is reset.
struct Jam {
  template <typename C>
  static int run(C& c) {
    --c.pc;
    c.jam();
    return 0;
  }
};

}  // namespace tamo::exact

#pragma once

// The exact 6510's generic pieces: addressing modes that fetch their operands through the
// processor's memory, and access patterns that join a mode with an operation and give the
// cycles the instruction took. Every piece is a template over the processor type `C`, which
// offers fetch(), read(), write(), push(), pull(), the program counter `pc` and the machine
// record `state` (see cpu/exact_6510.h).

#include <cstdint>
#include <type_traits>

#include "cpu/ops_exact.h"
#include "cpu/registers.h"

namespace tamo::exact {

// An operand address; `unfixed` is the address with the index added to the low byte only,
// which the chip reads first while it carries into the high byte.
struct Target {
  uint16_t address;
  uint16_t unfixed;
};

// What an instruction leaves: the address of the next one and the cycles it took.
struct Next {
  uint32_t pc;
  int32_t cycles;
};

template <typename C>
uint8_t fetch(C& c, uint16_t& pc) {
  return c.read(pc++);
}

template <typename C>
uint16_t fetchWord(C& c, uint16_t& pc) {
  const uint8_t low = fetch(c, pc);
  return static_cast<uint16_t>(low | fetch(c, pc) << 8);
}

// The read of the stack cell the pointer stands on, made while the chip works on the
// pointer (JSR before its pushes, the pulls before theirs).
template <typename C>
void readStackTop(C& c) {
  c.readStack(c.state.sp);
}

inline Target indexed(uint16_t base, uint8_t index) {
  const auto address = static_cast<uint16_t>(base + index);
  return {address, static_cast<uint16_t>((base & 0xFF00) | (address & 0x00FF))};
}

// --- addressing modes ---
// kIndexed: the mode may cross a page, costing a read of the unfixed address; kZeroPage: the
// operand lies in page zero.

struct Accumulator {};

struct Immediate {};

struct ZeroPage {
  static constexpr bool kIndexed = false;
  static constexpr bool kZeroPage = true;
  template <typename C>
  static Target target(C& c, uint16_t& pc) {
    const uint8_t address = fetch(c, pc);
    return {address, address};
  }
};

// zp,X and zp,Y stay in page zero.
template <reg::Register Index>
struct ZeroPageIndexed {
  static constexpr bool kIndexed = false;
  static constexpr bool kZeroPage = true;
  template <typename C>
  static Target target(C& c, uint16_t& pc) {
    const uint8_t base = fetch(c, pc);
    c.readZeroPage(base);  // the chip reads the base while it adds the index
    const uint8_t address = base + reg::field<Index>(c.state);
    return {address, address};
  }
};
using ZeroPageX = ZeroPageIndexed<reg::Xreg>;
using ZeroPageY = ZeroPageIndexed<reg::Yreg>;

struct Absolute {
  static constexpr bool kIndexed = false;
  static constexpr bool kZeroPage = false;
  template <typename C>
  static Target target(C& c, uint16_t& pc) {
    const uint16_t address = fetchWord(c, pc);
    return {address, address};
  }
};

template <reg::Register Index>
struct AbsoluteIndexed {
  static constexpr bool kIndexed = true;
  static constexpr bool kZeroPage = false;
  template <typename C>
  static Target target(C& c, uint16_t& pc) {
    return indexed(fetchWord(c, pc), reg::field<Index>(c.state));
  }
};
using AbsoluteX = AbsoluteIndexed<reg::Xreg>;
using AbsoluteY = AbsoluteIndexed<reg::Yreg>;

template <typename C>
uint16_t zeroPageWord(C& c, uint8_t pointer) {
  const uint8_t low = c.readZeroPage(pointer);
  return static_cast<uint16_t>(low | c.readZeroPage(static_cast<uint8_t>(pointer + 1)) << 8);
}

// The operand at `address`, read straight from page zero for the modes that stay there.
template <typename Mode, typename C>
uint8_t readOperand(C& c, uint16_t address) {
  if constexpr (Mode::kZeroPage) {
    return c.readZeroPage(static_cast<uint8_t>(address));
  } else {
    return c.read(address);
  }
}

// (zp,X): the pointer and its second byte stay in page zero.
struct IndexedIndirect {
  static constexpr bool kIndexed = false;
  static constexpr bool kZeroPage = false;
  template <typename C>
  static Target target(C& c, uint16_t& pc) {
    const uint8_t pointer = fetch(c, pc);
    c.readZeroPage(pointer);  // read while X is added
    const uint16_t address = zeroPageWord(c, static_cast<uint8_t>(pointer + c.state.Xreg));
    return {address, address};
  }
};

// (zp),Y: the pointer stays in page zero; Y is added to the address it holds.
struct IndirectIndexed {
  static constexpr bool kIndexed = true;
  static constexpr bool kZeroPage = false;
  template <typename C>
  static Target target(C& c, uint16_t& pc) {
    return indexed(zeroPageWord(c, fetch(c, pc)), c.state.Yreg);
  }
};

// --- access patterns: run(c, pc) executes the rest of the instruction from the byte after
// its opcode ---

// Operation::apply(state, operand). An indexed mode that crosses a page reads the unfixed
// address first and takes one cycle more.
template <typename Mode, typename Operation, int Cycles>
struct Read {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    if constexpr (std::is_same_v<Mode, Immediate>) {
      Operation::apply(c.state, fetch(c, pc));
      return {pc, Cycles};
    } else {
      const Target t = Mode::target(c, pc);
      const bool crossed = t.address != t.unfixed;
      if constexpr (Mode::kIndexed) {
        if (crossed) c.read(t.unfixed);
      }
      Operation::apply(c.state, readOperand<Mode>(c, t.address));
      return {pc, Cycles + crossed};
    }
  }
};

// Source::source(state) goes to the effective address; indexed modes always read the
// unfixed address first and take their full count.
template <typename Mode, typename Source, int Cycles>
struct Write {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    const Target t = Mode::target(c, pc);
    if constexpr (Mode::kIndexed) c.read(t.unfixed);
    c.write(t.address, Source::source(c.state));
    return {pc, Cycles};
  }
};

// Operation::apply(state, operand) gives the byte written back. The chip writes the
// unchanged byte first; only memory that reports such writes is shown them.
template <typename Mode, typename Operation, int Cycles>
struct Modify {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    if constexpr (std::is_same_v<Mode, Accumulator>) {
      c.read(pc);  // the second cycle reads the next byte and drops it
      c.state.Accumulator = Operation::apply(c.state, c.state.Accumulator);
    } else {
      const Target t = Mode::target(c, pc);
      if constexpr (Mode::kIndexed) c.read(t.unfixed);
      const uint8_t operand = readOperand<Mode>(c, t.address);
      c.writeUnchanged(t.address, operand);
      c.write(t.address, Operation::apply(c.state, operand));
    }
    return {pc, Cycles};
  }
};

// SHA, SHX, SHY, TAS: the stored value is Source AND (high byte of the base address + 1);
// when the index crosses a page, that value also replaces the high byte of the address.
template <typename Mode, typename Source>
struct StoreAndHigh {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    const Target t = Mode::target(c, pc);
    c.read(t.unfixed);
    const auto value = static_cast<uint8_t>(Source::source(c.state) & ((t.unfixed >> 8) + 1));
    const uint16_t address =
        t.address == t.unfixed ? t.address : static_cast<uint16_t>(value << 8 | (t.address & 0xFF));
    c.write(address, value);
    return {pc, std::is_same_v<Mode, IndirectIndexed> ? 6 : 5};
  }
};

// Operation::apply(state, 0) on registers and flags.
template <typename Operation, int Cycles>
struct Implied {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.read(pc);  // the second cycle reads the next byte and drops it
    Operation::apply(c.state, 0);
    return {pc, Cycles};
  }
};

template <typename Source>
struct Push {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.read(pc);
    c.push(Source::source(c.state));
    return {pc, 3};
  }
};

template <typename Operation>
struct Pull {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.read(pc);
    readStackTop(c);  // before the pointer moves
    Operation::apply(c.state, c.pull());
    return {pc, 4};
  }
};

struct StatusForPush {
  template <typename State>
  static uint8_t source(const State& m) {
    return op::pushedStatus(m, true);
  }
};

// PLP: an interrupt is still judged by the I flag as it was before.
struct PullStatus {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.holdInterruptMask();
    c.read(pc);
    readStackTop(c);
    op::pullStatus(c.state, c.pull());
    return {pc, 4};
  }
};

// CLI and SEI: an interrupt is still judged by the I flag as it was before.
template <uint8_t Value>
struct SetInterruptMask {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.holdInterruptMask();
    c.read(pc);
    c.state.Iflag = Value;
    return {pc, 2};
  }
};

// 2 cycles not taken, 3 taken, 4 taken onto another page. Laid out for the taken branch,
// which closes every loop.
template <reg::Register Flag, uint8_t Taken>
struct Branch {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    const auto offset = static_cast<int8_t>(fetch(c, pc));
    if (reg::field<Flag>(c.state) != Taken) [[unlikely]]
      return {pc, 2};
    const auto target = static_cast<uint16_t>(pc + offset);
    c.read(pc);  // the taken branch reads on while it adds the offset
    const bool crossed = (target ^ pc) > 0xFF;
    if (crossed) c.read(static_cast<uint16_t>((pc & 0xFF00) | (target & 0x00FF)));
    pc = target;
    return {pc, 3 + crossed};
  }
};

struct JumpAbsolute {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    pc = fetchWord(c, pc);
    return {pc, 3};
  }
};

// The pointer's high byte comes from the same page: JMP ($xxFF) reads $xx00. The memory may
// take over a jump onto a routine it serves itself (see Exact6510::indirectJump).
struct JumpIndirect {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    const auto opcodeAt = static_cast<uint16_t>(pc - 1);
    const uint16_t pointer = fetchWord(c, pc);
    const uint8_t low = c.read(pointer);
    const uint8_t high = c.read((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
    pc = c.indirectJump(static_cast<uint16_t>(low | high << 8), opcodeAt);
    return {pc, 5};
  }
};

// Reads the low byte and the stack, pushes the address of its own last byte, then reads
// that byte.
struct JumpSubroutine {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    const uint8_t low = fetch(c, pc);
    readStackTop(c);
    c.push(static_cast<uint8_t>(pc >> 8));
    c.push(static_cast<uint8_t>(pc));
    const uint8_t high = c.read(pc);
    pc = static_cast<uint16_t>(low | high << 8);
    return {pc, 6};
  }
};

// Reads the next byte and the stack, pulls the address, then reads the byte there (the
// caller's last) while it moves on to the next.
struct ReturnFromSubroutine {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.read(pc);
    readStackTop(c);
    const uint8_t low = c.pull();
    const uint8_t high = c.pull();
    const auto pulled = static_cast<uint16_t>(low | high << 8);
    c.read(pulled);
    pc = static_cast<uint16_t>(pulled + 1);
    return {pc, 6};
  }
};

// Reads the next byte and the stack, then pulls the status and the address.
struct ReturnFromInterrupt {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.read(pc);
    readStackTop(c);
    op::pullStatus(c.state, c.pull());
    const uint8_t low = c.pull();
    const uint8_t high = c.pull();
    pc = static_cast<uint16_t>(low | high << 8);
    return {pc, 6};
  }
};

// BRK reads the byte after it and skips it, pushes that address and the status with bit 4
// set, and enters the interrupt vector at $FFFE/$FFFF.
struct Break {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    c.read(pc);
    return {c.enterInterrupt(static_cast<uint16_t>(pc + 1), 0xFFFE, true), 7};
  }
};

// The processor stops on its opcode until the machine is reset.
struct Jam {
  template <typename C>
  static Next run(C& c, uint16_t pc) {
    --pc;
    c.jam(pc);
    return {pc, 0};
  }
};

}  // namespace tamo::exact

#pragma once

// Jumps, subroutine calls and returns, and BRK. Each takes the address of its opcode and
// gives the address execution goes on at.

#include "cpu/patterns.h"

namespace tamo::op {

struct JumpAbsolute {
  template <typename State>
  static int32_t apply(State& m, int32_t pc) {
    record(m).LOBYTE = mode::operandByte(m, pc, 1);
    record(m).HIBYTE = mode::operandByte(m, pc, 2);
    record(m).address = record(m).LOBYTE + 256 * record(m).HIBYTE;
    return record(m).address;
  }
};

// The pointer's second byte is the next cell, also across a page boundary. A jump onto the
// KERNAL's LOAD or SAVE code (where the stock vectors at $0330/$0332 lead) is the state's to
// take over (the machine serves drive 8 there), so a program that hooks those vectors still
// reaches its own routine.
struct JumpIndirect {
  static constexpr bool kRaisesReports = true;  // the drive's LOAD and SAVE may
  template <typename State>
  static int32_t apply(State& m, int32_t pc) {
    record(m).address = mode::operandWord(m, pc);
    record(m).LOBYTE = record(m).mem[record(m).address];
    record(m).HIBYTE = record(m).mem[(record(m).address + 1) & mode::kAddressMask];
    return m.indirectJumpTarget(record(m).LOBYTE + 256 * record(m).HIBYTE, pc);
  }
};

// Pushes the address of its own last byte; RTS adds the one back.
struct JumpSubroutine {
  template <typename State>
  static int32_t apply(State& m, int32_t pc) {
    record(m).LOBYTE = mode::operandByte(m, pc, 1);
    record(m).HIBYTE = mode::operandByte(m, pc, 2);
    record(m).address = record(m).LOBYTE + 256 * record(m).HIBYTE;
    record(m).returnaddress = (pc + 2) & mode::kAddressMask;
    record(m).HIBYTE = record(m).returnaddress / 256 & 255;
    record(m).LOBYTE = record(m).returnaddress & 255;
    m.push(static_cast<uint8_t>(record(m).HIBYTE));
    m.push(static_cast<uint8_t>(record(m).LOBYTE));
    return record(m).address;
  }
};

struct ReturnFromSubroutine {
  template <typename State>
  static int32_t apply(State& m, int32_t) {
    record(m).LOBYTE = m.pull();
    record(m).HIBYTE = m.pull();
    return (record(m).LOBYTE + 256 * record(m).HIBYTE + 1) & mode::kAddressMask;
  }
};

// Leaves interrupts enabled, whatever the pulled status says.
struct ReturnFromInterrupt {
  template <typename State>
  static int32_t apply(State& m, int32_t) {
    const uint8_t status = m.pull();
    record(m).LOBYTE = m.pull();
    record(m).HIBYTE = m.pull();
    m.unpackstatus(status);
    m.Iflag = 0;
    return record(m).LOBYTE + 256 * record(m).HIBYTE;
  }
};

// BRK is no interrupt here: it reports its address and steps over the opcode.
struct Break {
  static constexpr bool kRaisesReports = true;
  template <typename State>
  static void apply(State& m, int32_t pc) {
    m.Bflag = 1;
    record(m).reportBreak(pc);
  }
};

}  // namespace tamo::op

#pragma once

// Jumps, subroutine calls and returns, and BRK. Each takes the address of
// its opcode and gives the address execution goes on at.

#include "core/hex.h"
#include "core/kernal_files.h"
#include "core/machine.h"
#include "cpu/patterns.h"

namespace tamo::op {

struct JumpAbsolute {
  static int32_t apply(Machine& m, int32_t pc) {
    m.LOBYTE = mode::operandByte(m, pc, 1);
    m.HIBYTE = mode::operandByte(m, pc, 2);
    m.address = m.LOBYTE + 256 * m.HIBYTE;
    return m.address;
  }
};

// The pointer's second byte is the next cell, also across a page boundary. A jump onto the
// KERNAL's LOAD or SAVE code (where the stock vectors at $0330/$0332 lead) goes to drive 8,
// so a program that hooks those vectors still reaches its own routine.
struct JumpIndirect {
  static int32_t apply(Machine& m, int32_t pc) {
    m.address = mode::operandWord(m, pc);
    m.LOBYTE = m.mem[m.address];
    m.HIBYTE = m.mem[(m.address + 1) & mode::kAddressMask];
    const int32_t target = m.LOBYTE + 256 * m.HIBYTE;
    if (kernal::isFileEntry(target)) [[unlikely]]
      return m.serveKernalEntry(target, pc);
    return target;
  }
};

// Pushes the address of its own last byte; RTS adds the one back.
struct JumpSubroutine {
  static int32_t apply(Machine& m, int32_t pc) {
    m.LOBYTE = mode::operandByte(m, pc, 1);
    m.HIBYTE = mode::operandByte(m, pc, 2);
    m.address = m.LOBYTE + 256 * m.HIBYTE;
    m.returnaddress = (pc + 2) & mode::kAddressMask;
    m.HIBYTE = m.returnaddress / 256 & 255;
    m.LOBYTE = m.returnaddress & 255;
    m.push(static_cast<uint8_t>(m.HIBYTE));
    m.push(static_cast<uint8_t>(m.LOBYTE));
    return m.address;
  }
};

struct ReturnFromSubroutine {
  static int32_t apply(Machine& m, int32_t) {
    m.LOBYTE = m.pull();
    m.HIBYTE = m.pull();
    return (m.LOBYTE + 256 * m.HIBYTE + 1) & mode::kAddressMask;
  }
};

// Leaves interrupts enabled, whatever the pulled status says.
struct ReturnFromInterrupt {
  static int32_t apply(Machine& m, int32_t) {
    const uint8_t status = m.pull();
    m.LOBYTE = m.pull();
    m.HIBYTE = m.pull();
    m.unpackstatus(status);
    m.Iflag = 0;
    return m.LOBYTE + 256 * m.HIBYTE;
  }
};

// BRK is no interrupt here: it reports its address and steps over the opcode.
struct Break {
  static void apply(Machine& m, int32_t pc) {
    m.Bflag = 1;
    m.raiseReport("BRK instruction intercepted at " + hexText(pc), ReportAnswers::kOkOrStop);
  }
};

}  // namespace tamo::op

#pragma once

// Jumps, subroutine calls and returns, BRK and the program end.

#include "core/hex.h"
#include "core/machine.h"
#include "core/toolkit.h"
#include "cpu/patterns.h"

namespace tamo::op {

struct JumpAbsolute {
  static void apply(Machine& m) {
    m.LOBYTE = mode::operandByte(m, 1);
    m.HIBYTE = mode::operandByte(m, 2);
    m.address = m.LOBYTE + 256 * m.HIBYTE;
    m.PC = m.address;
  }
};

// The pointer's second byte is the next cell, also across a page boundary.
struct JumpIndirect {
  static void apply(Machine& m) {
    m.address = mode::operandWord(m);
    m.LOBYTE = m.mem[m.address];
    m.HIBYTE = m.mem[(m.address + 1) & mode::kAddressMask];
    m.PC = m.LOBYTE + 256 * m.HIBYTE;
  }
};

// Pushes the address of its own last byte; RTS adds the one back.
struct JumpSubroutine {
  static void apply(Machine& m) {
    m.LOBYTE = mode::operandByte(m, 1);
    m.HIBYTE = mode::operandByte(m, 2);
    m.address = m.LOBYTE + 256 * m.HIBYTE;
    m.returnaddress = (m.PC + 2) & mode::kAddressMask;
    m.HIBYTE = m.returnaddress / 256 & 255;
    m.LOBYTE = m.returnaddress & 255;
    m.PC = m.address;
    m.push(static_cast<uint8_t>(m.HIBYTE));
    m.push(static_cast<uint8_t>(m.LOBYTE));
  }
};

struct ReturnFromSubroutine {
  static void apply(Machine& m) {
    m.LOBYTE = m.pull();
    m.HIBYTE = m.pull();
    m.PC = (m.LOBYTE + 256 * m.HIBYTE + 1) & mode::kAddressMask;
  }
};

// Leaves interrupts enabled, whatever the pulled status says.
struct ReturnFromInterrupt {
  static void apply(Machine& m) {
    const uint8_t status = m.pull();
    m.LOBYTE = m.pull();
    m.HIBYTE = m.pull();
    m.unpackstatus(status);
    m.PC = m.LOBYTE + 256 * m.HIBYTE;
    m.Iflag = 0;
  }
};

// BRK is no interrupt here: it reports its address and steps over the opcode.
struct Break {
  static void apply(Machine& m) {
    m.toolkit().messageBox("BRK instruction intercepted at " + hexText(m.PC));
    m.Bflag = 1;
  }
};

// Opcode $01 ends the program; nothing of the machine state changes first.
struct ProgramEnd {
  static void apply(Machine& m) {
    m.end();
    m.toolkit().endProgram();
  }
};

}  // namespace tamo::op

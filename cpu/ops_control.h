#pragma once

// Jumps, subroutine calls and returns, and BRK. Each takes the address of its opcode and
// gives the address execution goes on at.

#include "core/hex.h"
#include "core/kernal_files.h"
#include "core/machine.h"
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
// KERNAL's LOAD or SAVE code (where the stock vectors at $0330/$0332 lead) goes to drive 8,
// so a program that hooks those vectors still reaches its own routine.
struct JumpIndirect {
  static constexpr bool kRaisesReports = true;  // the drive's LOAD and SAVE may
  template <typename State>
  static int32_t apply(State& m, int32_t pc) {
    record(m).address = mode::operandWord(m, pc);
    record(m).LOBYTE = record(m).mem[record(m).address];
    record(m).HIBYTE = record(m).mem[(record(m).address + 1) & mode::kAddressMask];
    const int32_t target = record(m).LOBYTE + 256 * record(m).HIBYTE;
    if (kernal::isFileEntry(target)) [[unlikely]]
      return m.serveKernalEntry(target, pc);
    return target;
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

// Builds its text out of the run loop's body.
template <typename Record>
[[gnu::cold, gnu::noinline]] void reportBreak(Record& record, int32_t pc) {
  record.raiseReport("BRK instruction intercepted at " + hexText(pc), ReportAnswers::kOkOrStop);
}

// BRK is no interrupt here: it reports its address and steps over the opcode.
struct Break {
  static constexpr bool kRaisesReports = true;
  template <typename State>
  static void apply(State& m, int32_t pc) {
    m.Bflag = 1;
    reportBreak(record(m), pc);
  }
};

}  // namespace tamo::op

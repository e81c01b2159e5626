#pragma once

// The processor's registers, flags and counts as the run loop holds them through a pass: in
// locals the compiler keeps in host registers, so that stores into memory never force them
// to be reloaded. Memory and the work fields (`LOBYTE`, `address` ...) stay in the record,
// reached through `record()`. The handlers run on this as on the record itself; the run loop
// copies it back into the record before any call that can see the record (toolkit, message
// boxes, debugger) and reloads it afterwards.

#include <cstdint>

#include "core/machine.h"
#include "cpu/status.h"

namespace tamo {

class PassLocals {
 public:
  explicit PassLocals(Machine& machine) : machine_(machine) {}

  Machine& record() { return machine_; }
  const Machine& record() const { return machine_; }

  // Takes registers, flags and counts from the record; returns PC. Always inline: a call would
  // take the locals' address and keep them in memory.
  [[gnu::always_inline]] int32_t reload() {
    const Machine& m = machine_;
    Accumulator = m.Accumulator;
    Xreg = m.Xreg;
    Yreg = m.Yreg;
    sp = m.sp;
    Nflag = m.Nflag;
    Zflag = m.Zflag;
    Cflag = m.Cflag;
    Iflag = m.Iflag;
    Dflag = m.Dflag;
    Vflag = m.Vflag;
    Bflag = m.Bflag;
    cycles = m.cycles;
    instructions = m.instructions;
    return m.PC;
  }

  // Puts registers, flags, counts and `pc` into the record.
  [[gnu::always_inline]] void writeBack(int32_t pc) const {
    Machine& m = machine_;
    m.PC = pc;
    m.Accumulator = Accumulator;
    m.Xreg = Xreg;
    m.Yreg = Yreg;
    m.sp = sp;
    m.Nflag = Nflag;
    m.Zflag = Zflag;
    m.Cflag = Cflag;
    m.Iflag = Iflag;
    m.Dflag = Dflag;
    m.Vflag = Vflag;
    m.Bflag = Bflag;
    m.cycles = cycles;
    m.instructions = instructions;
  }

  // --- what the handlers use, as on the record ---
  void push(uint8_t byte) { machine_.mem[cell::kStack + sp--] = byte; }
  uint8_t pull() { return machine_.mem[cell::kStack + ++sp]; }
  void store(int32_t address, uint8_t byte) { machine_.store(address, byte); }
  // Drive 8's LOAD and SAVE work on the record's registers: they go there and come back.
  [[gnu::always_inline]] int32_t serveKernalEntry(int32_t target, int32_t pc) {
    writeBack(pc);
    const int32_t next = machine_.serveKernalEntry(target, pc);
    reload();
    return next;
  }
  [[gnu::always_inline]] int32_t indirectJumpTarget(int32_t target, int32_t pc) {
    if (kernal::isFileEntry(target)) [[unlikely]]
      return serveKernalEntry(target, pc);
    return target;
  }
  void noteCompare(uint8_t operand) { machine_.noteCompare(operand); }
  void noteShift(uint8_t result) { machine_.noteShift(result); }
  void noteBitTest(int16_t anded) { machine_.noteBitTest(anded); }
  void packstatus() { packStatus(*this); }
  void unpackstatus(uint8_t status) { unpackStatus(*this, status); }

  uint8_t Accumulator = 0;
  uint8_t Xreg = 0;
  uint8_t Yreg = 0;
  uint8_t sp = 0;
  uint8_t Nflag = 0;
  uint8_t Zflag = 0;
  uint8_t Cflag = 0;
  uint8_t Iflag = 0;
  uint8_t Dflag = 0;
  uint8_t Vflag = 0;
  uint8_t Bflag = 0;
  int32_t cycles = 0;
  uint64_t instructions = 0;

 private:
  Machine& machine_;
};

}  // namespace tamo

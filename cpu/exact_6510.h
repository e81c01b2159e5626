#pragma once

// The exact NMOS 6510: every one of the 256 opcodes as the chip executes it, with its cycle
// counts, decimal arithmetic, undocumented opcodes and interrupt entry. It owns its registers
// (Registers6510) unless a machine hands it a `State` of its own with the same field names,
// and reaches memory only through `Memory`,
// a type with read(uint16_t) and write(uint16_t, uint8_t), held by value (a small handle).
// A Memory with writeUnchanged(uint16_t, uint8_t) is also shown the write of the unchanged
// byte that every read-modify-write makes first; one with indirectJump(state, target,
// opcodeAt) or indirectJump(target, opcodeAt) decides where a JMP (ind) goes on (the designed
// machine serves drive 8 there); one with onJam(opcode, pc) is told of a jam.

#include <array>
#include <cstdint>
#include <type_traits>

#include "cpu/exact_opcodes.h"
#include "cpu/registers.h"

namespace tamo {

namespace exact {
// What one instruction did: its cycles, or a jam (the processor stops on the opcode, PC
// still at it, until a reset).
struct Step {
  int32_t cycles;
  bool jammed;
};
}  // namespace exact

template <typename Memory, typename State = Registers6510>
class Exact6510 {
  static constexpr bool kOwnsRegisters = std::is_same_v<State, Registers6510>;

 public:
  using Handler = exact::Next (*)(Exact6510&, uint16_t pc);

  // With registers of its own.
  explicit Exact6510(Memory memory) requires kOwnsRegisters : memory_(memory) {}
  // On a machine's registers.
  Exact6510(State& registers, Memory memory) : state(registers), memory_(memory) {}

  // Runs the instruction at PC.
  exact::Step step() {
    maskHeld_ = false;
    const exact::Next next = execute(static_cast<uint16_t>(state.PC));
    state.PC = static_cast<int32_t>(next.pc);
    return {next.cycles, next.cycles == 0};
  }

  // Runs the instruction at `pc` without touching the record's PC; for run loops that keep
  // the program counter in a register.
  exact::Next execute(uint16_t pc) {
    lastOpcode_ = read(pc);
    return kTable[lastOpcode_](*this, static_cast<uint16_t>(pc + 1));
  }
  // The opcode execute() ran last.
  uint8_t lastOpcode() const { return lastOpcode_; }
  // The same for a run loop that looks at the interrupt lines after every instruction:
  // irqMasked() then judges by this instruction alone, as after step().
  exact::Next executeAlone(uint16_t pc) {
    maskHeld_ = false;
    return execute(pc);
  }

  // Interrupt entry: reads the opcode at PC twice (and drops it), pushes PC and the status
  // (bit 4 clear), sets I and continues at the vector. The caller decides whether an IRQ is
  // taken (see irqMasked). Returns 7 cycles.
  int irq() { return interrupt(0xFFFE); }
  int nmi() { return interrupt(0xFFFA); }

  // Reset: SP goes down by three without stores, I is set, PC comes from $FFFC/$FFFD.
  int reset() {
    maskHeld_ = false;
    state.sp = static_cast<uint8_t>(state.sp - 3);
    state.Iflag = 1;
    state.PC = read(0xFFFC) | read(0xFFFD) << 8;
    return 7;
  }

  // Whether an IRQ must wait after the instruction just run: CLI, SEI and PLP change I
  // only after the chip has polled for interrupts, so the I flag from before counts.
  bool irqMasked() const { return (maskHeld_ ? heldMask_ : state.Iflag) != 0; }

  // --- for the instruction pieces (cpu/exact_patterns.h) ---
  uint8_t read(uint16_t address) { return memory_.read(address); }
  void write(uint16_t address, uint8_t value) { memory_.write(address, value); }
  void writeUnchanged(uint16_t address, uint8_t value) {
    if constexpr (requires { memory_.writeUnchanged(address, value); }) {
      memory_.writeUnchanged(address, value);
    }
  }
  uint16_t indirectJump(uint16_t target, uint16_t opcodeAt) {
    if constexpr (requires { memory_.indirectJump(state, target, opcodeAt); }) {
      return memory_.indirectJump(state, target, opcodeAt);
    } else if constexpr (requires { memory_.indirectJump(target, opcodeAt); }) {
      return memory_.indirectJump(target, opcodeAt);
    } else {
      return target;
    }
  }
  // The vector an interrupt sequence goes on to: a memory that knows the interrupt lines
  // lets an NMI take over a BRK.
  uint16_t interruptVector(uint16_t vector) {
    if constexpr (requires { memory_.interruptVector(vector); }) {
      return memory_.interruptVector(vector);
    } else {
      return vector;
    }
  }
  // Page zero and the stack page: a memory that maps nothing but RAM there (only stores
  // to page zero may reach a port) reads and pushes them straight.
  uint8_t readZeroPage(uint8_t address) {
    if constexpr (requires { memory_.readZeroPage(address); }) {
      return memory_.readZeroPage(address);
    } else {
      return read(address);
    }
  }
  uint8_t readStack(uint8_t offset) {
    if constexpr (requires { memory_.readStack(offset); }) {
      return memory_.readStack(offset);
    } else {
      return read(static_cast<uint16_t>(0x0100 | offset));
    }
  }
  void push(uint8_t value) {
    const uint8_t offset = state.sp--;
    if constexpr (requires { memory_.writeStack(offset, value); }) {
      memory_.writeStack(offset, value);
    } else {
      write(static_cast<uint16_t>(0x0100 | offset), value);
    }
  }
  uint8_t pull() { return readStack(++state.sp); }
  void holdInterruptMask() {
    maskHeld_ = true;
    heldMask_ = state.Iflag;
  }
  // Pushes `returnTo` and the status, sets I; returns the address in the vector.
  uint16_t enterInterrupt(uint16_t returnTo, uint16_t vector, bool breakBit) {
    push(static_cast<uint8_t>(returnTo >> 8));
    push(static_cast<uint8_t>(returnTo));
    push(op::pushedStatus(state, breakBit));
    state.Iflag = 1;
    if (breakBit) vector = interruptVector(vector);
    return static_cast<uint16_t>(read(vector) | read(vector + 1) << 8);
  }
  void jam(uint16_t pc) {
    if constexpr (requires { memory_.onJam(uint8_t{}, pc); }) memory_.onJam(read(pc), pc);
  }

  // The memory handle, for a run loop that keeps state of its own in it.
  Memory& memory() { return memory_; }

  std::conditional_t<kOwnsRegisters, Registers6510, State&> state;

 private:
  // The entry sets I: a hold of the I flag from the instruction before ends with it.
  int interrupt(uint16_t vector) {
    maskHeld_ = false;
    const auto at = static_cast<uint16_t>(state.PC);
    read(at);
    read(at);
    state.PC = enterInterrupt(at, vector, false);
    return 7;
  }

  static const std::array<Handler, 256> kTable;

  Memory memory_;
  uint8_t lastOpcode_ = 0;
  bool maskHeld_ = false;
  uint8_t heldMask_ = 0;
};

template <typename Memory, typename State>
const std::array<typename Exact6510<Memory, State>::Handler, 256> Exact6510<Memory, State>::kTable =
    exact::opcodeTable<Exact6510<Memory, State>>();

}  // namespace tamo

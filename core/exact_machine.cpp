// The exact processor in the designed machine's run loop, and bare processor mode.

#include "core/exact_memory.h"
#include "core/machine.h"
#include "cpu/exact_6510.h"
#include "cpu/opcode_table.h"

namespace tamo {
namespace {

// JMP abs, JMP (abs) and the eight branches: the instructions whose loop onto themselves
// is the usual end of a processor test program.
constexpr bool jumpsOrBranches(uint8_t opcode) {
  return opcode == 0x4C || opcode == 0x6C || (opcode & 0x1F) == 0x10;
}

}  // namespace

// A pass groups instructions as the table processor's does: after the first, the next one
// follows in the same pass while its position in the dispatch order rises. The opcodes the
// table processor lacks count as lying before position 1, so they only begin a pass.
void Machine::dispatchExact() {
  Exact6510<FlatMemory, Machine> cpu(*this, FlatMemory{this});
  auto pc = static_cast<uint16_t>(PC);
  uint8_t lastPosition = kDispatch[mem[pc]].position;
  exact::Next next = cpu.execute(pc);
  int32_t passCycles = next.cycles;
  uint64_t count = 1;
  while (runState == RunState::kRunning) {
    pc = static_cast<uint16_t>(next.pc);
    const uint8_t position = kDispatch[mem[pc]].position;
    if (position <= lastPosition) break;
    lastPosition = position;
    next = cpu.execute(pc);
    passCycles += next.cycles;
    ++count;
  }
  PC = static_cast<int32_t>(next.pc);
  cycles += passCycles;
  instructions += count;
  if (pendingReport) [[unlikely]]
    showPendingReport();
}

bool Machine::stepExact() {
  Exact6510<FlatMemory, Machine> cpu(*this, FlatMemory{this});
  cycles += cpu.step().cycles;
  ++instructions;
  if (pendingReport) showPendingReport();
  return runState != RunState::kHalted;
}

// As the chip takes an interrupt: the status goes with bit 4 clear and I is set.
void Machine::frameinterruptExact() {
  Exact6510<FlatMemory, Machine> cpu(*this, FlatMemory{this});
  PC = cpu.enterInterrupt(static_cast<uint16_t>(PC), cell::kInterruptVector, false);
}

void Machine::runBare(uint64_t instructionLimit) {
  Exact6510<BareMemory, Machine> cpu(*this, BareMemory{this});
  while (runState == RunState::kRunning &&
         (instructionLimit == 0 || instructions < instructionLimit)) {
    const int32_t before = PC;
    totalCycles += static_cast<uint64_t>(cpu.step().cycles);
    ++instructions;
    if (PC == before && jumpsOrBranches(mem[before])) [[unlikely]]
      runState = RunState::kEnded;
  }
  if (pendingReport) showPendingReport();
}

}  // namespace tamo

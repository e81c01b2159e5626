// The exact processor in the designed machine's run loop, and bare processor mode.

#include "core/machine.h"
#include "cpu/exact_6510.h"
#include "cpu/exact_memory.h"

namespace tamo {
namespace {

// JMP abs, JMP (abs) and the eight branches: the instructions whose loop onto themselves
// is the usual end of a processor test program.
constexpr bool jumpsOrBranches(uint8_t opcode) {
  return opcode == 0x4C || opcode == 0x6C || (opcode & 0x1F) == 0x10;
}

}  // namespace

// One instruction per pass: the CIA counters tick once per instruction, and the line check
// sees the cycles of every instruction.
void Machine::dispatchExact() {
  Exact6510<FlatMemory> cpu(*this, FlatMemory{this});
  cycles += cpu.step();
  ++instructions;
}

void Machine::runBare(uint64_t instructionLimit) {
  Exact6510<BareMemory> cpu(*this, BareMemory{this});
  while (runState == RunState::kRunning &&
         (instructionLimit == 0 || instructions < instructionLimit)) {
    const int32_t before = PC;
    totalCycles += static_cast<uint64_t>(cpu.step());
    ++instructions;
    if (PC == before && jumpsOrBranches(mem[before])) [[unlikely]]
      runState = RunState::kEnded;
  }
}

}  // namespace tamo

// The straightforward pass, kept beside the threaded run loop as the reference it is checked
// against: one table lookup and one handler call on the record per instruction, the timers
// counted byte by byte, every line drawn afresh and every frame presented whole.

#include "common/toolkit.h"
#include "core/machine.h"
#include "cpu/opcode_table.h"

namespace tamo {
namespace {

// One 16-bit down-counter, low byte first: the high byte moves when the low one passes 0.
void countDown(uint8_t& low, uint8_t& high) {
  if (low != 0) {
    --low;
    return;
  }
  low = 0xFF;
  high = high != 0 ? high - 1 : 0xFF;
}

}  // namespace

void Machine::referenceDispatch() {
  uint8_t lastPosition = 0;
  for (;;) {
    const DispatchEntry& entry = kDispatch[mem[PC]];
    if (entry.position <= lastPosition) break;
    lastPosition = entry.position;
    PC = entry.handler(*this, PC);
    ++instructions;
    if (pendingReport) {
      showPendingReport();
      if (runState != RunState::kRunning) return;  // closed while the box was up
    }
  }
  if (lastPosition == 0) haltOnUnimplemented();
}

void Machine::runReferencePass() {
  if (deb != kFalse) {
    pumpWindowEvents();
    toolkit_.refreshDebugger();
  }
  if (runState != RunState::kRunning) return;
  if (processor == Processor::kExact) {
    dispatchExact();
  } else {
    referenceDispatch();
  }
  if (runState != RunState::kRunning) return;
  countDown(mem[cell::kTimerA], mem[cell::kTimerA + 1]);
  countDown(mem[cell::kTimerB], mem[cell::kTimerB + 1]);
  if (cycles < kCyclesPerLine) return;
  spentCycles += static_cast<uint32_t>(cycles);
  cycles = 0;
  if (--linesUntilCheck_ == 0) betweenLines();
  const uint8_t line = mem[cell::kRasterLine];
  if (line < kLastLine) {
    mem[cell::kRasterLine] = line + 1;
    drawnLines_[line + 1] = {};  // drawn afresh
    updatevic(line + 1);
    return;
  }
  changedRows_.fill(1);
  endFrame();
}

}  // namespace tamo

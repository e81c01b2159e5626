// The hardware model's straightforward run, kept beside the threaded loop as the reference it
// is checked against: one call of the processor on the record per instruction, the interrupt
// lines and the scheduler looked at in memory before each, every access counted on the bus.

#include "c64/hardware_model.h"

namespace tamo::c64 {

void HardwareModel::runFramesReference(uint64_t count, uint64_t instructionLimit) {
  const uint64_t target = machine_.frameEnds + count;
  while (machine_.frameEnds < target && machine_.runState == RunState::kRunning) {
    uint64_t left = ~uint64_t{0};
    if (instructionLimit != 0) {
      if (machine_.instructions >= instructionLimit) return;
      left = instructionLimit - machine_.instructions;
    }
    runToNextEventReference(left);
    if (left == 0) return;
    handleEvents();
  }
}

// Instructions until the next event is due. An I/O store may bring an event forward, so
// the due cycle is read again after every instruction. The program counter and the clock
// stay in locals; what reads them between instructions finds them in the record.
void HardwareModel::runToNextEventReference(uint64_t& instructionsLeft) {
  uint64_t count = 0;
  bool jammed = false;
  auto pc = static_cast<uint16_t>(machine_.PC);
  uint64_t now = scheduler_.now;
  while (now < scheduler_.next() && count < instructionsLeft) {
    if (lines_.anyRequest()) [[unlikely]] {
      machine_.PC = pc;
      scheduler_.now = now;
      if (serviceInterrupts(cpu_.irqMasked())) {
        pc = static_cast<uint16_t>(machine_.PC);
        now = scheduler_.now;
        continue;
      }
    }
    bus_.clock = now;
    stalled_ = 0;
    const exact::Next next = cpu_.executeAlone(pc);
    if (next.cycles == 0) [[unlikely]] {  // jammed: the run halts
      pc = static_cast<uint16_t>(next.pc);
      jammed = true;
      break;
    }
    pc = static_cast<uint16_t>(next.pc);
    now += static_cast<uint64_t>(next.cycles) + stalled_;
    ++count;
  }
  machine_.PC = pc;
  scheduler_.now = now;
  machine_.instructions += count;
  instructionsLeft -= count;
  if (jammed) showPendingReport();  // the box sees the record up to date
}

}  // namespace tamo::c64

#include "core/machine.h"

namespace tamo {
namespace {

// One 16-bit down-counter, low byte first, running from $0000 on to $FFFF without a stop:
// the high byte changes only when the low byte passes from $00 to $FF.
void countDown(uint8_t& low, uint8_t& high) {
  const uint16_t count = static_cast<uint16_t>((low | high << 8) - 1);
  low = static_cast<uint8_t>(count);
  high = static_cast<uint8_t>(count >> 8);
}

}  // namespace

void Machine::ciatick() {
  countDown(mem[cell::kTimerA], mem[cell::kTimerA + 1]);
  countDown(mem[cell::kTimerB], mem[cell::kTimerB + 1]);
}

// Enters the code at the vector in $0318/$0319 as an interrupt would; the code returns
// with RTI. Flags and cycles stay as they are; the exact processor enters it as the chip
// enters an interrupt.
void Machine::frameinterrupt() {
  if (processor == Processor::kExact) return frameinterruptExact();
  packstatus();
  LOBYTE = PC & 0xFF;
  HIBYTE = (PC / 256) & 0xFF;
  push(static_cast<uint8_t>(HIBYTE));
  push(static_cast<uint8_t>(LOBYTE));
  push(cpustat);
  LOBYTE = mem[cell::kInterruptVector];
  HIBYTE = mem[cell::kInterruptVector + 1];
  address = HIBYTE * 256 + LOBYTE;
  PC = address;
}

}  // namespace tamo

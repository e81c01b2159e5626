#include "core/machine.h"

namespace tamo {
namespace {

// One 16-bit down-counter, low byte first, running from $0000 on to $FFFF without a stop.
void countDown(uint8_t& low, uint8_t& high) {
  if (low != 0) {
    --low;
    return;
  }
  low = 0xFF;
  --high;
}

}  // namespace

void Machine::ciatick() {
  countDown(mem[cell::kTimerA], mem[cell::kTimerA + 1]);
  countDown(mem[cell::kTimerB], mem[cell::kTimerB + 1]);
}

// Enters the code at the vector in $0318/$0319 as an interrupt would; the code returns
// with RTI. Flags and cycles stay as they are.
void Machine::frameinterrupt() {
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

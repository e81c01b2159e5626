#include <bit>
#include <cstring>

#include "core/machine.h"

namespace tamo {
static_assert(std::endian::native == std::endian::little, "a timer is read as one word");

// Both 16-bit down-counters, low byte first, each run from $0000 on to $FFFF without a stop.
void Machine::ciatick() {
  for (const int32_t timer : {cell::kTimerA, cell::kTimerB}) {
    uint16_t count;
    std::memcpy(&count, &mem[timer], sizeof count);
    --count;
    std::memcpy(&mem[timer], &count, sizeof count);
  }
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

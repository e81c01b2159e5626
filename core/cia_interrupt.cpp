#include <bit>
#include <cstring>

#include "core/machine.h"

namespace tamo {
namespace {

// Both 16-bit down-counters, low byte first, in one 32-bit word: each runs from $0000 on to
// $FFFF without a stop, and neither borrows from the other.
uint32_t countBothDown(uint32_t timers) {
  const uint32_t a = (timers - 1) & 0xFFFF;
  const uint32_t b = ((timers >> 16) - 1) & 0xFFFF;
  return a | b << 16;
}

}  // namespace

static_assert(std::endian::native == std::endian::little, "the timers are read as one word");

void Machine::ciatick() {
  uint32_t timers;
  std::memcpy(&timers, &mem[cell::kTimerA], sizeof timers);
  timers = countBothDown(timers);
  std::memcpy(&mem[cell::kTimerA], &timers, sizeof timers);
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

#include "common/cycle_limit.h"

#include <algorithm>

namespace tamo {
namespace {
// No instruction with its interrupt entry or the cycles a chip holds the processor costs
// more; a piece of (cycles left) / this many instructions cannot pass the limit by much.
constexpr uint64_t kMostCyclesPerInstruction = 64;
}  // namespace

bool runWithinCycles(uint64_t cycleLimit, uint64_t instructionLimit,
                     const std::function<bool(uint64_t)>& run,
                     const std::function<uint64_t()>& cycles,
                     const std::function<uint64_t()>& instructions) {
  for (;;) {
    const uint64_t spent = cycles();
    if (spent >= cycleLimit) return true;
    const uint64_t done = instructions();
    if (instructionLimit != 0 && done >= instructionLimit) return false;
    uint64_t next = done + std::max<uint64_t>(1, (cycleLimit - spent) / kMostCyclesPerInstruction);
    if (instructionLimit != 0) next = std::min(next, instructionLimit);
    const bool running = run(next);
    // Stopped short of its instructions: the frames are done, or the run ended.
    if (!running || instructions() < next) return cycles() >= cycleLimit && running;
  }
}

}  // namespace tamo

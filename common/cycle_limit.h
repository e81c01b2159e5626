#pragma once

#include <cstdint>
#include <functional>

namespace tamo {

// Runs a machine until its processor has spent `cycleLimit` cycles, or the run ends by
// itself first. A machine's run stops only between instructions after a number of them, so
// the run is cut into pieces, each of fewer instructions than the cycles still left could
// hold; the last pieces are one instruction long. `run(limit)` runs until `limit`
// instructions in all have run (or the run ends) and says whether the machine still runs;
// `cycles()` and `instructions()` read its counters. `instructionLimit` (0: none) caps the
// whole run as before. Returns true when the cycle limit was reached.
bool runWithinCycles(uint64_t cycleLimit, uint64_t instructionLimit,
                     const std::function<bool(uint64_t)>& run,
                     const std::function<uint64_t()>& cycles,
                     const std::function<uint64_t()>& instructions);

}  // namespace tamo

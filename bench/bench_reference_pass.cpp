// The run loop side by side with the straightforward reference pass it replaced, on the same
// work: the built-in ROM set idle at its prompt and a busy loop of mixed instructions, at
// frameskip 3 and 0, frames presented through FastBlit into memory as the headless runner
// does. Prints microseconds per frame end and emulated instructions per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/machine.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace {

enum class Work : uint8_t { kIdlePrompt, kBusyLoop };
enum class Loop : uint8_t { kRunLoop, kReference };

// The built-in set; for the busy loop its reset code is replaced by one, interrupts off.
tamo::RomImages romsFor(Work work) {
  tamo::RomImages roms = tamo::builtinRoms();
  if (work == Work::kBusyLoop) {
    const std::vector<uint8_t> loop = {
        0x78,              // FCE2 SEI
        0xA2, 0x00,        // FCE3 LDX #$00
        0xA0, 0x00,        // FCE5 LDY #$00
        0xBD, 0x00, 0xC0,  // FCE7 LDA $C000,X
        0x69, 0x03,        // FCEA ADC #$03
        0x9D, 0x00, 0xC1,  // FCEC STA $C100,X
        0xE8,              // FCEF INX
        0xC8,              // FCF0 INY
        0x0A,              // FCF1 ASL A
        0x85, 0x10,        // FCF2 STA $10
        0xC5, 0x11,        // FCF4 CMP $11
        0x26, 0x12,        // FCF6 ROL $12
        0xE6, 0x13,        // FCF8 INC $13
        0xD0, 0xEB,        // FCFA BNE $FCE7
        0x4C, 0xE7, 0xFC,  // FCFC JMP $FCE7
    };
    std::copy(loop.begin(), loop.end(),
              roms.kernal.begin() + (tamo::cell::kReset - tamo::cell::kKernal));
  }
  return roms;
}

void runOneFrame(tamo::Machine& machine, Loop loop) {
  if (loop == Loop::kRunLoop) {
    machine.runFrames(1);
    return;
  }
  const uint64_t target = machine.frameEnds + 1;
  while (machine.frameEnds < target && machine.runState == tamo::RunState::kRunning) {
    machine.runReferencePass();
  }
}

void BM_FrameEnds(benchmark::State& state, Work work, uint8_t skipLevel, Loop loop) {
  tamo::MemoryToolkit toolkit;
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  machine->load(romsFor(work));
  machine->start();
  machine->setSkipLevel(skipLevel);
  for (int frame = 0; frame < 200; ++frame) runOneFrame(*machine, loop);  // past the boot
  const uint64_t instructionsBefore = machine->instructions;
  const uint64_t framesBefore = machine->frameEnds;
  for (auto _ : state) {
    for (int frame = 0; frame < 100; ++frame) runOneFrame(*machine, loop);
  }
  const auto frames = static_cast<double>(machine->frameEnds - framesBefore);
  state.counters["us/frame"] =
      benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["instructions/s"] = benchmark::Counter(
      static_cast<double>(machine->instructions - instructionsBefore), benchmark::Counter::kIsRate);
}

#define TAMO_SIDE_BY_SIDE(name, work, skip)                                       \
  BENCHMARK_CAPTURE(BM_FrameEnds, name##_reference, work, skip, Loop::kReference) \
      ->Unit(benchmark::kMillisecond);                                            \
  BENCHMARK_CAPTURE(BM_FrameEnds, name##_run_loop, work, skip, Loop::kRunLoop)    \
      ->Unit(benchmark::kMillisecond)

TAMO_SIDE_BY_SIDE(idle_prompt_frameskip3, Work::kIdlePrompt, 3);
TAMO_SIDE_BY_SIDE(idle_prompt_frameskip0, Work::kIdlePrompt, 0);
TAMO_SIDE_BY_SIDE(busy_loop_frameskip3, Work::kBusyLoop, 3);
TAMO_SIDE_BY_SIDE(busy_loop_frameskip0, Work::kBusyLoop, 0);

}  // namespace

// The whole run loop: CPU-bound programs at the default frameskip level 3, and the built-in
// ROM set with every frame drawn and presented, each on the table processor and on the exact
// processor side by side. Prints emulated instructions and frame ends per second and the
// time per instruction.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_programs.h"
#include "common/null_toolkit.h"
#include "core/machine.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace {

using tamo::bench::designedMachineRunning;

void runFrames(benchmark::State& state, tamo::Machine& machine) {
  constexpr uint64_t kFramesPerIteration = 100;
  const uint64_t instructionsBefore = machine.instructions;
  const uint64_t framesBefore = machine.frameEnds;
  for (auto _ : state) machine.runFrames(kFramesPerIteration);
  state.counters["instructions/s"] = benchmark::Counter(
      static_cast<double>(machine.instructions - instructionsBefore), benchmark::Counter::kIsRate);
  state.counters["frame ends/s"] = benchmark::Counter(
      static_cast<double>(machine.frameEnds - framesBefore), benchmark::Counter::kIsRate);
  state.counters["s/instruction"] =
      benchmark::Counter(static_cast<double>(machine.instructions - instructionsBefore),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runProgram(benchmark::State& state, tamo::Processor processor,
                const std::vector<uint8_t>& program) {
  tamo::NullToolkit toolkit;
  auto machine = designedMachineRunning(toolkit, program);
  machine->processor = processor;
  runFrames(state, *machine);
}

constexpr auto kTable = tamo::Processor::kTable;
constexpr auto kExact = tamo::Processor::kExact;

// Copies a page and counts: LDA abs,X / STA abs,X / INX / BNE run in one pass each time.
void BM_RunLoopCopyLoop(benchmark::State& state, tamo::Processor processor) {
  runProgram(state, processor, tamo::bench::kCopyLoop);
}
BENCHMARK_CAPTURE(BM_RunLoopCopyLoop, table, kTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunLoopCopyLoop, exact, kExact)->Unit(benchmark::kMillisecond);

// Arithmetic and shifts out of table order: most passes run a single instruction.
void BM_RunLoopArithmetic(benchmark::State& state, tamo::Processor processor) {
  runProgram(state, processor, tamo::bench::kArithmetic);
}
BENCHMARK_CAPTURE(BM_RunLoopArithmetic, table, kTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunLoopArithmetic, exact, kExact)->Unit(benchmark::kMillisecond);

// Indirect jumps through a vector, the instruction on which drive 8 is served: every jump
// checks its target against the KERNAL's LOAD and SAVE entries.
void BM_RunLoopIndirectJumps(benchmark::State& state, tamo::Processor processor) {
  runProgram(state, processor,
             {
                 0xE8,              // C100 INX
                 0x6C, 0x10, 0xC1,  // C101 JMP ($C110)
                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                 0x00,        // C104-C10F
                 0x00, 0xC1,  // C110 vector: $C100
             });
}
BENCHMARK_CAPTURE(BM_RunLoopIndirectJumps, table, kTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunLoopIndirectJumps, exact, kExact)->Unit(benchmark::kMillisecond);

// The built-in ROM set waiting at its prompt, every frame drawn and presented through
// FastBlit to memory, as the headless runner shows frames.
void BM_RunLoopEveryFramePresented(benchmark::State& state, tamo::Processor processor) {
  tamo::MemoryToolkit toolkit;
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  machine->processor = processor;
  machine->load(tamo::builtinRoms());
  machine->start();
  machine->setSkipLevel(0);
  machine->runFrames(200);  // past the boot
  runFrames(state, *machine);
}
BENCHMARK_CAPTURE(BM_RunLoopEveryFramePresented, table, kTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunLoopEveryFramePresented, exact, kExact)->Unit(benchmark::kMillisecond);

}  // namespace

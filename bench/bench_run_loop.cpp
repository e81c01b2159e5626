// The whole run loop: CPU-bound programs at the default frameskip level 3, and the built-in
// ROM set with every frame drawn and presented, each on the table processor and on the exact
// processor side by side. Prints emulated instructions and frame ends per second and the
// time per instruction.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

#include "core/machine.h"
#include "core/null_toolkit.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace {

// A machine whose reset code is `program`, placed in RAM at $C100 (the kernal holds a jump).
std::unique_ptr<tamo::Machine> machineRunning(tamo::Toolkit& toolkit,
                                              std::initializer_list<uint8_t> program) {
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  tamo::RomImages roms{std::vector<uint8_t>(tamo::kKernalSize),
                       std::vector<uint8_t>(tamo::kBasicSize),
                       std::vector<uint8_t>(tamo::kChargenSize)};
  const size_t reset = tamo::cell::kReset - tamo::cell::kKernal;
  roms.kernal[reset] = 0x4C;  // JMP $C100
  roms.kernal[reset + 1] = 0x00;
  roms.kernal[reset + 2] = 0xC1;
  machine->load(roms);
  machine->start();
  std::copy(program.begin(), program.end(), &machine->mem[0xC100]);
  machine->Iflag = 1;  // no frame interrupt: the program alone runs
  return machine;
}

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
                std::initializer_list<uint8_t> program) {
  tamo::NullToolkit toolkit;
  auto machine = machineRunning(toolkit, program);
  machine->processor = processor;
  runFrames(state, *machine);
}

constexpr auto kTable = tamo::Processor::kTable;
constexpr auto kExact = tamo::Processor::kExact;

// Copies a page and counts: LDA abs,X / STA abs,X / INX / BNE run in one pass each time.
void BM_RunLoopCopyLoop(benchmark::State& state, tamo::Processor processor) {
  runProgram(state, processor,
             {
                 0xBD, 0x00, 0x20,  // C100 LDA $2000,X
                 0x9D, 0x00, 0x30,  // C103 STA $3000,X
                 0xE8,              // C106 INX
                 0xD0, 0xF7,        // C107 BNE $C100
                 0xE6, 0xFB,        // C109 INC $FB
                 0x4C, 0x00, 0xC1,  // C10B JMP $C100
             });
}
BENCHMARK_CAPTURE(BM_RunLoopCopyLoop, table, kTable)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunLoopCopyLoop, exact, kExact)->Unit(benchmark::kMillisecond);

// Arithmetic and shifts out of table order: most passes run a single instruction.
void BM_RunLoopArithmetic(benchmark::State& state, tamo::Processor processor) {
  runProgram(state, processor,
             {
                 0x18,              // C100 CLC
                 0xA5, 0x10,        // C101 LDA $10
                 0x69, 0x03,        // C103 ADC #$03
                 0x0A,              // C105 ASL A
                 0x85, 0x10,        // C106 STA $10
                 0xC9, 0x80,        // C108 CMP #$80
                 0xB0, 0xF4,        // C10A BCS $C100
                 0xCA,              // C10C DEX
                 0x4C, 0x00, 0xC1,  // C10D JMP $C100
             });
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

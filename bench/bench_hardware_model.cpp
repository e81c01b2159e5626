// The C64 hardware model (exact processor on the paged bus, chips on the scheduler) beside
// the designed machine (table processor on flat memory), on the same programs in one run.
// Compare the instructions/s of each pair: the time per instruction is their inverse.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_programs.h"
#include "c64/c64.h"
#include "common/null_toolkit.h"
#include "core/machine.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace {

using tamo::bench::kArithmetic;
using tamo::bench::kCopyLoop;
using tamo::bench::kProgramAt;

constexpr uint64_t kFramesPerIteration = 20;

template <typename Model, typename Run>
void measure(benchmark::State& state, Model& machine, Run run) {
  const auto instructions = [&] {
    if constexpr (requires { machine.instructions(); }) {
      return machine.instructions();
    } else {
      return machine.instructions;
    }
  };
  const uint64_t before = instructions();
  for (auto _ : state) run();
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(instructions() - before), benchmark::Counter::kIsRate);
}

void designed(benchmark::State& state, const std::vector<uint8_t>& program) {
  tamo::NullToolkit toolkit;
  auto machine = tamo::bench::designedMachineRunning(toolkit, program);
  measure(state, *machine, [&] { machine->runFrames(kFramesPerIteration); });
}

void hardware(benchmark::State& state, const std::vector<uint8_t>& program) {
  tamo::NullToolkit toolkit;
  auto model = std::make_unique<tamo::c64::C64>(toolkit);
  model->load(tamo::bench::romsJumpingToProgram());
  model->setSkipLevel(3);  // as the designed machine's start-up sets it
  std::copy(program.begin(), program.end(), &model->ram()[kProgramAt]);
  measure(state, *model, [&] { model->runFrames(kFramesPerIteration); });
}

void BM_DesignedCopyLoop(benchmark::State& state) {
  designed(state, kCopyLoop);
}
void BM_HardwareCopyLoop(benchmark::State& state) {
  hardware(state, kCopyLoop);
}
void BM_DesignedArithmetic(benchmark::State& state) {
  designed(state, kArithmetic);
}
void BM_HardwareArithmetic(benchmark::State& state) {
  hardware(state, kArithmetic);
}
BENCHMARK(BM_DesignedCopyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardwareCopyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignedArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardwareArithmetic)->Unit(benchmark::kMillisecond);

// Our own ROM set at its prompt with every frame drawn and presented to memory: the timer
// interrupt, the keyboard scan and the renderer all run.
void BM_HardwareBuiltinRomsEveryFramePresented(benchmark::State& state) {
  tamo::MemoryToolkit toolkit;
  auto model = std::make_unique<tamo::c64::C64>(toolkit);
  model->load(tamo::builtinRoms());
  model->setSkipLevel(0);
  model->runFrames(100);  // past the boot
  const uint64_t frames = model->frameEnds();
  measure(state, *model, [&] { model->runFrames(kFramesPerIteration); });
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(model->frameEnds() - frames),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HardwareBuiltinRomsEveryFramePresented)->Unit(benchmark::kMillisecond);

}  // namespace

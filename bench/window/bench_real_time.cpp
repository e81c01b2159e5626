// The window at the real machine's pace with the built-in ROM set idling at its prompt: how
// much of one core it takes, and how close to real time it keeps; also in debug mode with the
// debugger panel shown.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "common/pacer.h"
#include "roms/builtin_roms.h"
#include "ui/frm_tamo.h"

namespace {

double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_RealTimeAtThePrompt(benchmark::State& state) {
  const bool debugMode = state.range(0) != 0;
  tamo::frmTamo window(tamo::WindowOptions{.debugger = debugMode});
  window.Form_Load(tamo::builtinRoms());
  window.showCentred();
  tamo::Machine& m = window.machine();
  m.start();
  if (debugMode) m.deb = tamo::kTrue;
  m.runFrames(50);  // past start-up, at the prompt
  const uint64_t cyclesBefore = m.pacedCycles();
  const double cpuBefore = processCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (auto _ : state) m.runFrames(100);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double emulated =
      static_cast<double>(m.pacedCycles() - cyclesBefore) / tamo::Pacer::kPalCyclesPerSecond;
  state.counters["cpu % of a core"] = 100 * (processCpuSeconds() - cpuBefore) / wall;
  state.counters["emulated s per s"] = emulated / wall;
}
BENCHMARK(BM_RealTimeAtThePrompt)
    ->ArgName("debug mode")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

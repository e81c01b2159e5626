// Debug mode with the debugger panel in view: every pass pumps window events and hands the
// state to the panel before it runs. Prints passes and panel refreshes per second, running
// as fast as the host allows (the window's real-time pace would cap the passes).
#include <benchmark/benchmark.h>

#include "roms/builtin_roms.h"
#include "ui/frm_tamo.h"

namespace {

// The built-in ROM set idling at its prompt, the panel shown and live.
struct DebuggedWindow {
  DebuggedWindow() : window(tamo::WindowOptions{.debugger = true}) {
    window.Form_Load(tamo::builtinRoms());
    window.showCentred();
    tamo::Machine& m = window.machine();
    m.start();
    m.setRealTime(false);
    m.deb = tamo::kTrue;
    m.runFrames(50);  // past start-up, at the prompt
  }
  tamo::frmTamo window;
};

void BM_DebugModePasses(benchmark::State& state) {
  constexpr int kPassesPerIteration = 1000;
  DebuggedWindow debugged;
  tamo::Machine& m = debugged.window.machine();
  const uint64_t refreshesBefore = debugged.window.panelRefreshes();
  uint64_t passes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPassesPerIteration; ++i) m.runPass();
    passes += kPassesPerIteration;
  }
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(passes), benchmark::Counter::kIsRate);
  state.counters["panel refreshes/s"] =
      benchmark::Counter(static_cast<double>(debugged.window.panelRefreshes() - refreshesBefore),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DebugModePasses)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

// The window paced by its audio device: the hardware model plays a tone for a long run
// (TAMO_SOUND_SECONDS, default 20) and the figures say how close to real time the machine
// kept and how much sound stood queued at the frame ends (the least and the most: neither
// running dry nor piling up) and how much sound was dropped, at the start and after. Needs an
// audio device (a sound server's null sink will do);
// without one it says so and measures nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "common/pacer.h"
#include "roms/builtin_roms.h"
#include "ui/frm_tamo.h"

namespace {

void BM_SoundPacedRun(benchmark::State& state) {
  const char* seconds = std::getenv("TAMO_SOUND_SECONDS");
  const double runSeconds = seconds != nullptr ? std::atof(seconds) : 20.0;
  tamo::frmTamo window(tamo::WindowOptions{.machine = tamo::MachineKind::kC64});
  window.Form_Load(tamo::builtinRoms());
  window.showCentred();
  window.models().start();
  window.models().runFrames(100);  // past the boot, which applies the sound settings
  if (!window.soundPlaying()) {
    state.SkipWithError("no audio device");
    return;
  }
  tamo::c64::C64& hardware = *window.models().hardware();
  const uint8_t tone[][2] = {{0x18, 0x0F}, {0x00, 0x45}, {0x01, 0x1D},
                             {0x05, 0x00}, {0x06, 0xF0}, {0x04, 0x11}};
  for (const auto& [reg, value] : tone) {
    hardware.sid().write(reg, value, hardware.processorCycles());
  }
  int64_t leastQueued = INT64_MAX;
  int64_t mostQueued = 0;
  uint64_t dryRuns = 0;
  uint64_t droppedAtStart = 0;
  const uint64_t framesBefore = hardware.frameEnds();
  const auto wallBefore = std::chrono::steady_clock::now();
  const auto frames = static_cast<uint64_t>(runSeconds * 50.124);
  for (auto _ : state) {
    for (uint64_t f = 0; f < frames; ++f) {
      window.models().runFrames(1);
      const int64_t queued = window.soundQueuedNanoseconds();
      if (f == 50) droppedAtStart = window.soundDroppedSamples();
      if (f > 50) {  // past the first second, which fills the device's own buffers
        leastQueued = std::min(leastQueued, queued);
        mostQueued = std::max(mostQueued, queued);
        dryRuns += queued == 0;
      }
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double emulated = static_cast<double>(hardware.frameEnds() - framesBefore) * 19656 /
                          tamo::Pacer::kPalCyclesPerSecond;
  state.counters["emulated s per s"] = emulated / wall;
  state.counters["wall s"] = wall;
  state.counters["least queued ms"] = static_cast<double>(leastQueued) / 1e6;
  state.counters["most queued ms"] = static_cast<double>(mostQueued) / 1e6;
  state.counters["frames ran dry"] = static_cast<double>(dryRuns);
  state.counters["dropped ms"] =
      static_cast<double>(window.soundDroppedSamples() - droppedAtStart) / 48.0;
  state.counters["dropped at start ms"] = static_cast<double>(droppedAtStart) / 48.0;
}
BENCHMARK(BM_SoundPacedRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

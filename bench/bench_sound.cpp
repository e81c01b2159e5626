// The SID's cost: the hardware model at its prompt (our ROM set, skip level 3) with sound off
// and on, three voices playing through the filter; and the chip alone for a frame's cycles.
// "x real time" is frames/s over the PAL 50.12 frames a second; the share of the SID and the
// resampler is (time with sound - time without) / time without.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "c64/c64.h"
#include "c64/sid.h"
#include "c64/sound_resampler.h"
#include "common/null_toolkit.h"
#include "roms/builtin_roms.h"

namespace {

using tamo::c64::Sid;

constexpr uint64_t kCyclesPerFrame = 19'656;
constexpr double kPalFramesPerSecond = 985'248.0 / kCyclesPerFrame;

// Three voices, gated: a pulse, a sawtooth and a triangle a fifth and an octave apart, the
// first two through a resonant low pass, at full volume.
void playChord(Sid& sid, uint64_t cycle) {
  const uint8_t registers[][2] = {
      {0x00, 0x45}, {0x01, 0x1D}, {0x03, 0x08}, {0x05, 0x22}, {0x06, 0xA8},
      {0x04, 0x41}, {0x07, 0xE8}, {0x08, 0x2B}, {0x0C, 0x11}, {0x0D, 0xC9},
      {0x0B, 0x21}, {0x0E, 0x8A}, {0x0F, 0x3A}, {0x13, 0x00}, {0x14, 0xF0},
      {0x12, 0x11}, {0x16, 0x40}, {0x17, 0xF3}, {0x18, 0x1F},
  };
  for (const auto& [reg, value] : registers) sid.write(reg, value, cycle);
}

void BM_HardwareModelSound(benchmark::State& state) {
  const bool soundOn = state.range(0) != 0;
  tamo::NullToolkit toolkit;
  auto model = std::make_unique<tamo::c64::C64>(toolkit);
  model->load(tamo::builtinRoms());
  model->setSkipLevel(3);
  model->runFrames(100);  // past the boot
  model->setSoundOn(soundOn);
  playChord(model->sid(), model->processorCycles());
  std::vector<int16_t> sound;
  sound.reserve(48000);
  const uint64_t frames = model->frameEnds();
  for (auto _ : state) {
    model->runFrames(20);
    model->takeAudio(sound);
    sound.clear();
  }
  const double done = static_cast<double>(model->frameEnds() - frames);
  state.counters["frames/s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  state.counters["x real time"] =
      benchmark::Counter(done / kPalFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HardwareModelSound)->ArgName("sound")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One frame's cycles of the chip alone: the digital state only (sound off), with its
// output, and with the output resampled to 48 kHz.
void BM_SidFrame(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  Sid sid;
  sid.setOutputEnabled(stage > 0);
  playChord(sid, 0);
  tamo::c64::SoundResampler resampler(Sid::kSampleRate);
  std::vector<int16_t> out;
  out.reserve(4096);
  uint64_t cycle = 0;
  for (auto _ : state) {
    cycle += kCyclesPerFrame;
    sid.catchUp(cycle);
    if (stage == 2) resampler.process(sid.samples(), out);
    sid.samples().clear();
    out.clear();
  }
  state.counters["x real time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / kPalFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SidFrame)->ArgName("stage")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

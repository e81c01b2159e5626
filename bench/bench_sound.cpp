// The SID's cost. The hardware model at its prompt (our ROM set, skip level 3), idle (the chip
// silent) and with a tune playing (three voices, the filter on, gates and notes changing as a
// player changes them once a frame), each with sound off and on; and the chip alone, its
// output alone and the resampler alone for a second of emulated time.
// "x real time" is frames/s over the PAL 50.12 frames a second; "ns/emulated s" the host
// time one emulated second takes. The chip's cost is the time with sound less the time
// without.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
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

// A tune as a player writes it, once a frame: a pulse bass with its width swept, a sawtooth
// arpeggio and a triangle melody, the first two through a resonant low pass whose cutoff
// moves; each voice's gate goes off and on again every few frames.
class Tune {
 public:
  void start(Sid& sid, uint64_t cycle) {
    const uint8_t setup[][2] = {
        {0x05, 0x22}, {0x06, 0xA8}, {0x0C, 0x11}, {0x0D, 0xC9}, {0x13, 0x09},
        {0x14, 0x6A}, {0x17, 0xF3}, {0x18, 0x1F}, {0x03, 0x08},
    };
    for (const auto& [reg, value] : setup) sid.write(reg, value, cycle);
  }
  void frame(Sid& sid, uint64_t cycle) {
    static constexpr std::array<uint16_t, 8> kNotes = {0x1167, 0x1389, 0x15ED, 0x1751,
                                                       0x1A13, 0x1D45, 0x20DA, 0x22CF};
    const auto note = [&](int step) { return kNotes[static_cast<size_t>(step) % kNotes.size()]; };
    const auto setVoice = [&](uint8_t voice, uint16_t frequency, uint8_t waveform, bool gate) {
      sid.write(voice, static_cast<uint8_t>(frequency), cycle);
      sid.write(voice + 1, static_cast<uint8_t>(frequency >> 8), cycle);
      sid.write(voice + 4, static_cast<uint8_t>(waveform | (gate ? 1 : 0)), cycle);
    };
    const int f = frame_++;
    setVoice(0, static_cast<uint16_t>(note(f / 16) / 4), 0x40, f % 16 != 15);
    sid.write(0x02, static_cast<uint8_t>(f * 8), cycle);
    setVoice(7, note(f / 2 + (f % 3) * 2), 0x20, f % 6 != 5);
    setVoice(14, static_cast<uint16_t>(note(f / 8 + 2) * 2), 0x10, f % 8 != 7);
    sid.write(0x16, static_cast<uint8_t>(0x30 + (f % 64)), cycle);
  }

 private:
  int frame_ = 0;
};

void reportSpeed(benchmark::State& state, double frames) {
  state.counters["x real time"] =
      benchmark::Counter(frames / kPalFramesPerSecond, benchmark::Counter::kIsRate);
  state.counters["ns/emulated s"] =
      benchmark::Counter(frames / kPalFramesPerSecond * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): 0 idle, 1 the tune; range(1): sound off / on.
void BM_HardwareModelSound(benchmark::State& state) {
  const bool tune = state.range(0) != 0;
  const bool soundOn = state.range(1) != 0;
  tamo::NullToolkit toolkit;
  auto model = std::make_unique<tamo::c64::C64>(toolkit);
  model->load(tamo::builtinRoms());
  model->setSkipLevel(3);
  model->runFrames(100);  // past the boot
  model->setSoundOn(soundOn);
  Tune player;
  if (tune) player.start(model->sid(), model->processorCycles());
  std::vector<int16_t> sound;
  sound.reserve(48000);
  const uint64_t frames = model->frameEnds();
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      if (tune) player.frame(model->sid(), model->processorCycles());
      model->runFrames(1);
    }
    model->takeAudio(sound);
    sound.clear();
  }
  reportSpeed(state, static_cast<double>(model->frameEnds() - frames));
}
BENCHMARK(BM_HardwareModelSound)
    ->ArgNames({"tune", "sound"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A frame of the chip alone, the tune playing: stage 0 the digital state only (sound off),
// 1 with its output, 2 with the output resampled to 48 kHz.
void BM_SidFrame(benchmark::State& state) {
  const int stage = static_cast<int>(state.range(0));
  Sid sid;
  sid.setOutputEnabled(stage > 0);
  Tune player;
  player.start(sid, 0);
  tamo::c64::SoundResampler resampler(Sid::kSampleRate);
  std::vector<int16_t> out;
  out.reserve(4096);
  uint64_t cycle = 0;
  for (auto _ : state) {
    player.frame(sid, cycle);
    cycle += kCyclesPerFrame;
    sid.catchUp(cycle);
    if (stage == 2) resampler.process(sid.samples(), out);
    sid.samples().clear();
    out.clear();
  }
  reportSpeed(state, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SidFrame)->ArgName("stage")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The resampler alone on a frame of the chip's output (a tone).
void BM_ResamplerFrame(benchmark::State& state) {
  tamo::c64::SoundResampler resampler(Sid::kSampleRate);
  std::vector<float> in(static_cast<size_t>(Sid::kSampleRate / kPalFramesPerSecond));
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(0.02f * static_cast<float>(i));
  std::vector<int16_t> out;
  out.reserve(4096);
  for (auto _ : state) {
    resampler.process(in, out);
    out.clear();
  }
  reportSpeed(state, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ResamplerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

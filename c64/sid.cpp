#include "c64/sid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamo::c64 {
namespace {

constexpr uint32_t kAccumulatorMask = 0xFFFFFF;
constexpr uint32_t kMsb = 0x800000;
constexpr uint32_t kNoiseClockBit = 0x80000;  // bit 19 rising shifts the noise register
constexpr uint32_t kNoiseMask = 0x7FFFFF;
// How many samples the buffer holds when nobody takes them (about 4 seconds); it is taken
// at every frame end.
constexpr size_t kMostBuffered = size_t{1} << 19;
// The mixer's sum of three voices and its DC stays within about +-2.4; this brings it to
// about +-1.
constexpr float kOutputGain = 0.4f;
constexpr float kBlockerPole =
    static_cast<float>(1.0 - 2.0 * std::numbers::pi * 16.0 / Sid::kSampleRate);

// The noise register's bits that reach the waveform output, from bit 11 of the output down.
constexpr std::array<uint8_t, 8> kNoiseTaps = {20, 18, 14, 11, 9, 5, 2, 0};

uint32_t noiseOutput(uint32_t noise) {
  uint32_t out = 0;
  for (size_t i = 0; i < kNoiseTaps.size(); ++i) {
    out |= ((noise >> kNoiseTaps[i]) & 1u) << (11 - i);
  }
  return out;
}

// Noise combined with other waveforms: the output lines pulled low pull the register's tap
// bits low with them, so the register fills with zeros and the noise locks up.
uint32_t noiseAfterCombining(uint32_t noise, uint32_t combinedOutput) {
  for (size_t i = 0; i < kNoiseTaps.size(); ++i) {
    if (((combinedOutput >> (11 - i)) & 1u) == 0) noise &= ~(1u << kNoiseTaps[i]);
  }
  return noise;
}

// The cycle (1 ...) at which an accumulator at `from` adding `frequency` each cycle first
// sets its MSB again, or 0 when that is more than `cycles` away.
uint32_t msbRiseWithin(uint32_t from, uint32_t frequency, uint32_t cycles) {
  const uint64_t to = uint64_t{from} + uint64_t{frequency} * cycles;
  if (((to + kMsb) >> 24) == ((uint64_t{from} + kMsb) >> 24)) return 0;
  const uint64_t rise = from < kMsb ? kMsb : kMsb + 0x1000000;
  return static_cast<uint32_t>((rise - from + frequency - 1) / frequency);
}

}  // namespace

Sid::Sid(SidModel model) : model_(model) {
  filter_.setSampleRate(kSampleRate);
  setModel(model);
  reset();
}

void Sid::setModel(SidModel model) {
  model_ = model;
  dac_ = &sidDacTables(model);
  for (int w = 0; w < kCombinedWaves; ++w) {
    combined_[static_cast<size_t>(w)] = &combinedWaveTable(model, static_cast<CombinedWave>(w));
  }
  // The 6581's waveform DAC gives its zero at about three eighths of the range, and its
  // mixer has a large DC level that the volume scales: volume writes alone make sound. The
  // 8580 is centred and nearly free of DC.
  waveZero_ = model == SidModel::k6581 ? 0.375f : 0.5f;
  mixerDc_ = model == SidModel::k6581 ? 0.45f : 0.008f;
  quiet_ = false;
  configureFilter();
}

void Sid::reset() {
  voices_ = {};
  syncUsed_ = false;
  cutoff_ = 0;
  resonanceRouting_ = 0;
  modeVolume_ = 0;
  busValue_ = 0;
  busWrittenAt_ = 0;
  now_ = 0;
  halfEnd_ = kTicksPerHalf;
  restAnalogue();
  configureFilter();
  updateMixer();
}

void Sid::setOutputEnabled(bool on) {
  outputEnabled_ = on;
  quiet_ = false;
  if (on) samples_.reserve(kMostBuffered);  // filled without allocating
}

void Sid::configureFilter() {
  filter_.configure(model_, cutoff_, resonanceRouting_ >> 4);
}

// --- clocking ---

void Sid::catchUp(uint64_t cycle) {
  if (cycle <= now_) return;
  if (!outputEnabled_) {
    advanceDigital(cycle);
    halfEnd_ = now_ * kTicksPerCycle + kTicksPerHalf;
    return;
  }
  if (quiet_) {
    catchUpQuietly(cycle);
    return;
  }
  if (voicesArePlain() && cycle - now_ >= kShortestPlainSpan) {
    catchUpPlain(cycle);
  } else {
    catchUpSounding(cycle);
  }
  quiet_ = settledQuiet();
}

void Sid::advanceDigital(uint64_t cycle) {
  while (now_ < cycle) {
    const uint32_t longest = syncUsed_ ? kLongestSyncStep : kLongestStep;
    const auto step = static_cast<uint32_t>(std::min<uint64_t>(cycle - now_, longest));
    advance(step);
    now_ += step;
  }
}

// The filter, the output's coupling and the voices' sums start again from rest.
void Sid::restAnalogue() {
  filter_.reset();
  blockerIn_ = blockerOut_ = 0;
  carried_.fill(0);
  halves_ = {};
  quiet_ = false;
}

// Silence: the digital state goes on, and every sample whose end is passed is 0. Halves are
// counted from tick 0, so a sample ends at every second one.
void Sid::catchUpQuietly(uint64_t cycle) {
  advanceDigital(cycle);
  const uint64_t endTick = cycle * kTicksPerCycle;
  if (halfEnd_ > endTick) return;
  const uint64_t halves = (endTick - halfEnd_) / kTicksPerHalf + 1;
  const uint64_t first = halfEnd_ / kTicksPerHalf;
  const uint64_t count = (first + halves - 1) / 2 - (first - 1) / 2;
  halfEnd_ += halves * kTicksPerHalf;
  if (samples_.size() + count > kMostBuffered) samples_.clear();
  samples_.resize(samples_.size() + std::min<uint64_t>(count, kMostBuffered), 0.0f);
}

// Every envelope held at zero, so no voice sounds until a gate is set again, and the filter
// and the output's coupling have come to rest: from here on each sample is exactly 0.
bool Sid::settledQuiet() {
  constexpr float kRest = 1e-6f;  // far below the 16-bit output's step
  for (const Voice& voice : voices_) {
    if (!voice.heldAtZero) return false;
  }
  if (!filter_.settled(kRest) || std::abs(blockerOut_) > kRest) return false;
  const float in = mixerDc_ * mixer_.volume;
  restAnalogue();
  blockerIn_ = in;
  return true;
}

// Each voice's level in a sample is the mean of its waveform over four half samples (the
// sample's two and the two before), weighted 1/8, 3/8, 3/8 and 1/8: a box filter of half a
// sample's width smoothed twice more. Its response has a triple zero at the sample rate, so
// the aliases of a sharp edge come out some 20 dB lower than a plain mean over the sample
// would leave them, and it loses 1.6 dB at 20 kHz. A half's mean is worked out from the phase at
// its two ends for a lone sawtooth, triangle or pulse; the other waveforms are taken at the half's
// end. A half that begins in an earlier catch-up carries the sum of what went before. The voices
// are sampled a block at a time and the block then goes through the filter and mixer in one loop,
// which keeps the filter's chain of dependent steps apart from the rest.
void Sid::catchUpSounding(uint64_t cycle) {
  constexpr double kPhasePerUnit = 1.0 / 16777216.0;
  constexpr double kCyclesPerTick = 1.0 / static_cast<double>(kTicksPerCycle);
  constexpr float kHalfPerTick = 1.0f / static_cast<float>(kTicksPerHalf);
  std::array<double, kVoices> from{};          // each voice's phase (0 to 1) at the piece's start
  std::array<double, kVoices> wholeInverse{};  // 1 / the phase a whole half covers
  for (int v = 0; v < kVoices; ++v) {
    const auto i = static_cast<size_t>(v);
    const Voice& voice = voices_[i];
    from[i] = voice.accumulator * kPhasePerUnit;
    const double whole =
        voice.frequency * static_cast<double>(kTicksPerHalf) * kCyclesPerTick * kPhasePerUnit;
    wholeInverse[i] = voice.frequency != 0 ? 1.0 / whole : 0.0;
  }
  uint64_t pieceStart = now_ * kTicksPerCycle;
  const uint64_t endTick = cycle * kTicksPerCycle;
  const auto levelOver = [&](int v, double to, double inverse) {
    const float mean = meanWave(v, from[static_cast<size_t>(v)], to, inverse);
    return mean >= 0 ? mean : static_cast<float>(waveOutput(v));
  };
  constexpr int kBlock = 64;
  std::array<float, kBlock> toFilter;
  std::array<float, kBlock> direct;
  std::array<float, kVoices> means;
  int samples = 0;
  while (halfEnd_ <= endTick) {
    const uint64_t endCycle = halfEnd_ / kTicksPerCycle;
    const double intoCycle = static_cast<double>(halfEnd_ % kTicksPerCycle) * kCyclesPerTick;
    const bool endsSample = (halfEnd_ / kTicksPerHalf) % 2 == 0;
    advance(static_cast<uint32_t>(endCycle - now_));
    now_ = endCycle;
    const bool whole = halfEnd_ - pieceStart == kTicksPerHalf;
    const auto ticks = static_cast<float>(halfEnd_ - pieceStart);
    for (int v = 0; v < kVoices; ++v) {
      const auto i = static_cast<size_t>(v);
      const Voice& voice = voices_[i];
      double to = (voice.accumulator + voice.frequency * intoCycle) * kPhasePerUnit;
      if (to >= 1.0) to -= 1.0;
      const float half =
          (carried_[i] + levelOver(v, to, whole ? wholeInverse[i] : 0.0) * ticks) * kHalfPerTick;
      carried_[i] = 0;
      from[i] = to;
      if (endsSample) {
        means[i] = 0.125f * (halves_[0][i] + half) + 0.375f * (halves_[1][i] + halves_[2][i]);
        halves_[0][i] = halves_[2][i];
        halves_[1][i] = half;
      } else {
        halves_[2][i] = half;
      }
    }
    pieceStart = halfEnd_;
    halfEnd_ += kTicksPerHalf;
    if (!endsSample) continue;
    sampleVoices(means, toFilter[static_cast<size_t>(samples)],
                 direct[static_cast<size_t>(samples)]);
    if (++samples == kBlock) {
      mixBlock(toFilter.data(), direct.data(), samples);
      samples = 0;
    }
  }
  mixBlock(toFilter.data(), direct.data(), samples);
  // The rest of the span belongs to the half still being made.
  advance(static_cast<uint32_t>(cycle - now_));
  now_ = cycle;
  if (pieceStart == endTick) return;
  const auto ticks = static_cast<float>(endTick - pieceStart);
  for (int v = 0; v < kVoices; ++v) {
    const auto i = static_cast<size_t>(v);
    carried_[i] += levelOver(v, voices_[i].accumulator * kPhasePerUnit, 0.0) * ticks;
  }
}

// Whether every voice is a lone sawtooth, triangle, pulse, noise or nothing, free of the
// test bit, sync and ring modulation: each voice can then be worked out on its own.
bool Sid::voicesArePlain() const {
  if (syncUsed_) return false;
  for (const Voice& voice : voices_) {
    const uint8_t wave = voice.control & 0xF0;
    const bool lone =
        wave == 0 || wave == kTriangle || wave == kSawtooth || wave == kPulse || wave == kNoise;
    const bool ringing = wave == kTriangle && (voice.control & kRing) != 0;
    if (!lone || ringing || (voice.control & kTest) != 0) return false;
  }
  return true;
}

namespace {

// The means of whole halves of a lone waveform, in 12-bit units, the phase going on by
// `step` (under 0.04) a half from `phase`, which is left at the last half's end. As
// Sid::meanWave, in a loop of its own for each waveform.
template <uint8_t kWave>
void wholeHalves(double& phase, double step, double inverse, double width, size_t count,
                 float* out) {
  double x = phase;
  for (size_t j = 0; j < count; ++j) {
    double to = x + step;
    const bool wrapped = to >= 1.0;
    if (wrapped) to -= 1.0;
    double mean = 0;
    if constexpr (kWave == Sid::kSawtooth) {
      mean = wrapped ? 2048.0 * ((1.0 - x) * (1.0 + x) + to * to) * inverse : 2048.0 * (x + to);
      mean -= 0.5;
    } else if constexpr (kWave == Sid::kTriangle) {
      if (wrapped) {
        mean = ((1.0 - x) * (1.0 - x) + to * to) * inverse;
      } else if (x < 0.5 && to >= 0.5) {
        mean = ((0.5 - x) * (0.5 + x) + (to - 0.5) * (1.5 - to)) * inverse;
      } else {
        mean = 1.0 - std::abs(x + to - 1.0);
      }
      mean = 4096.0 * mean - 0.5;
    } else {
      const double high = wrapped
                              ? std::max(0.0, 1.0 - std::max(x, width)) + std::max(0.0, to - width)
                              : std::max(0.0, to - std::max(x, width));
      mean = 4095.0 * high * inverse;
    }
    out[j] = static_cast<float>(mean);
    x = to;
  }
  phase = x;
}

}  // namespace

// As catchUpSounding, voice by voice over a chunk of halves: a voice's phase goes on by the
// same step every whole half (set again from the accumulator at every catch-up), the noise
// register shifts as bit 19 of the accumulator rises, and the envelope is stepped from one
// sample's end to the next. The digital state is brought to the span's end once, at the end.
void Sid::catchUpPlain(uint64_t cycle) {
  constexpr double kPhasePerUnit = 1.0 / 16777216.0;
  constexpr double kCyclesPerTick = 1.0 / static_cast<double>(kTicksPerCycle);
  constexpr float kHalfPerTick = 1.0f / static_cast<float>(kTicksPerHalf);
  constexpr size_t kChunk = 128;  // halves
  const uint64_t startCycle = now_;
  const uint64_t endTick = cycle * kTicksPerCycle;
  std::array<double, kVoices> phase{};
  std::array<uint64_t, kVoices> noiseClockedTo{};  // the accumulator, unwrapped
  std::array<uint32_t, kVoices> noise{};
  for (size_t i = 0; i < voices_.size(); ++i) {
    phase[i] = voices_[i].accumulator * kPhasePerUnit;
    noiseClockedTo[i] = voices_[i].accumulator;
    noise[i] = voices_[i].noise;
  }
  uint64_t pieceStart = now_ * kTicksPerCycle;
  uint64_t envelopesAt = now_;
  std::array<uint64_t, kChunk> endCycles;
  std::array<float, kChunk> halfMeans;
  std::array<std::array<float, kChunk / 2 + 1>, kVoices> means;
  std::array<std::array<uint8_t, kChunk / 2 + 1>, kVoices> levels;
  std::array<float, kChunk / 2 + 1> toFilter;
  std::array<float, kChunk / 2 + 1> direct;
  std::array<uint64_t, kChunk / 2 + 1> sampleEnds;
  while (halfEnd_ <= endTick) {
    size_t count = 0;
    for (; count < kChunk && halfEnd_ + count * kTicksPerHalf <= endTick; ++count) {
      endCycles[count] = (halfEnd_ + count * kTicksPerHalf) / kTicksPerCycle;
    }
    const uint64_t lastEnd = halfEnd_ + (count - 1) * kTicksPerHalf;
    const auto firstTicks = static_cast<float>(halfEnd_ - pieceStart);
    const bool firstWhole = halfEnd_ - pieceStart == kTicksPerHalf;
    // Odd halves end samples: the first is odd when it ends one.
    const size_t firstSample = (halfEnd_ / kTicksPerHalf) % 2 == 0 ? 1 : 0;
    size_t samples = 0;
    for (int v = 0; v < kVoices; ++v) {
      const auto i = static_cast<size_t>(v);
      Voice& voice = voices_[i];
      const uint8_t wave = voice.control & 0xF0;
      const double frequency = voice.frequency;
      const double step =
          frequency * static_cast<double>(kTicksPerHalf) * kCyclesPerTick * kPhasePerUnit;
      const double inverse = voice.frequency != 0 ? 1.0 / step : 0.0;
      if (wave == kNoise) {
        uint64_t clockedTo = noiseClockedTo[i];
        for (size_t j = 0; j < count; ++j) {
          const uint64_t accumulator =
              voice.accumulator + voice.frequency * (endCycles[j] - startCycle);
          const uint64_t shifts =
              ((accumulator + kNoiseClockBit) >> 20) - ((clockedTo + kNoiseClockBit) >> 20);
          clockedTo = accumulator;
          for (uint64_t k = 0; k < shifts; ++k) {
            noise[i] =
                ((noise[i] << 1) | (((noise[i] >> 22) ^ (noise[i] >> 17)) & 1u)) & kNoiseMask;
          }
          halfMeans[j] = static_cast<float>(noiseOutput(noise[i]));
        }
        noiseClockedTo[i] = clockedTo;
      } else if (wave == 0) {
        std::fill_n(halfMeans.begin(), count, 0.0f);
      } else {
        // The first half may have begun before this catch-up: its phase from here on.
        const double firstStep = step * static_cast<double>(firstTicks) / kTicksPerHalf;
        double to = phase[i] + firstStep;
        if (to >= 1.0) to -= 1.0;
        halfMeans[0] = meanWave(v, phase[i], to, firstWhole ? inverse : 0.0);
        phase[i] = to;
        const double width = voice.pulseWidth / 4096.0;
        float* rest = halfMeans.data() + 1;
        if (wave == kSawtooth) {
          wholeHalves<kSawtooth>(phase[i], step, inverse, width, count - 1, rest);
        } else if (wave == kTriangle) {
          wholeHalves<kTriangle>(phase[i], step, inverse, width, count - 1, rest);
        } else {
          wholeHalves<kPulse>(phase[i], step, inverse, width, count - 1, rest);
        }
      }
      halfMeans[0] = (carried_[i] + halfMeans[0] * firstTicks) * kHalfPerTick;
      carried_[i] = 0;
      // Halves to samples, 1/8 3/8 3/8 1/8, and the envelope at each sample's end.
      float old = halves_[0][i];
      float before = halves_[1][i];
      float last = halves_[2][i];
      samples = 0;
      for (size_t j = firstSample; j < count + firstSample; ++j) {
        const float half = halfMeans[j - firstSample];
        if (j % 2 == 0) {
          last = half;
          continue;
        }
        means[i][samples] = 0.125f * (old + half) + 0.375f * (before + last);
        old = last;
        before = half;
        sampleEnds[samples++] = endCycles[j - firstSample];
      }
      // Where the level cannot move over the chunk (no rate counter hit before its end, or
      // held still) it is stepped once.
      uint64_t steppedTo = envelopesAt;
      const uint64_t chunkEnd = samples != 0 ? sampleEnds[samples - 1] : envelopesAt;
      if (!envelopeMoves(voice, chunkEnd - envelopesAt)) {
        clockEnvelope(voice, rateTicks(voice, static_cast<uint32_t>(chunkEnd - envelopesAt)));
        std::fill_n(levels[i].begin(), samples, voice.level);
        steppedTo = chunkEnd;
      } else {
        for (size_t k = 0; k < samples; ++k) {
          clockEnvelope(voice, rateTicks(voice, static_cast<uint32_t>(sampleEnds[k] - steppedTo)));
          steppedTo = sampleEnds[k];
          levels[i][k] = voice.level;
        }
      }
      halves_[0][i] = old;
      halves_[1][i] = before;
      halves_[2][i] = last;
      if (v == kVoices - 1) envelopesAt = steppedTo;
    }
    const float* wave = dac_->wave.data();
    const float* envelope = dac_->envelope.data();
    for (size_t k = 0; k < samples; ++k) {
      float filtered = 0;
      float straight = 0;
      for (size_t i = 0; i < voices_.size(); ++i) {
        const float at = std::clamp(means[i][k], 0.0f, 4094.999f);
        const auto step = static_cast<int>(at);
        const float dac =
            wave[step] + (at - static_cast<float>(step)) * (wave[step + 1] - wave[step]);
        const float out = (dac - waveZero_) * envelope[levels[i][k]];
        filtered += out * mixer_.toFilter[i];
        straight += out * mixer_.direct[i];
      }
      toFilter[k] = filtered;
      direct[k] = straight;
    }
    mixBlock(toFilter.data(), direct.data(), static_cast<int>(samples));
    pieceStart = lastEnd;
    halfEnd_ = lastEnd + kTicksPerHalf;
  }
  // The digital state to the span's end: the oscillators at once, the envelopes from the
  // last sample's end; then the rest of the span into the half still being made.
  for (uint64_t at = startCycle; at < cycle;) {
    const auto step = static_cast<uint32_t>(std::min<uint64_t>(cycle - at, kLongestStep));
    for (Voice& voice : voices_) {
      const uint32_t before = voice.accumulator;
      const uint32_t after = before + voice.frequency * step;
      clockNoise(voice, before, after);
      voice.accumulator = after & kAccumulatorMask;
    }
    at += step;
  }
  for (Voice& voice : voices_) {
    for (uint64_t at = envelopesAt; at < cycle;) {
      const auto step = static_cast<uint32_t>(std::min<uint64_t>(cycle - at, kLongestStep));
      clockEnvelope(voice, rateTicks(voice, step));
      at += step;
    }
  }
  now_ = cycle;
  if (pieceStart == endTick) return;
  const auto ticks = static_cast<float>(endTick - pieceStart);
  for (int v = 0; v < kVoices; ++v) {
    const auto i = static_cast<size_t>(v);
    const float mean = meanWave(v, phase[i], voices_[i].accumulator * kPhasePerUnit, 0.0);
    carried_[i] += (mean >= 0 ? mean : static_cast<float>(waveOutput(v))) * ticks;
  }
}

// Brings every voice `cycles` cycles on (at most kLongestStep).
[[gnu::always_inline]] inline void Sid::advance(uint32_t cycles) {
  if (syncUsed_) [[unlikely]] {
    advanceWithSync(cycles);
    return;
  }
  for (Voice& voice : voices_) {
    if ((voice.control & kTest) == 0) {
      const uint32_t from = voice.accumulator;
      const uint32_t to = from + voice.frequency * cycles;
      clockNoise(voice, from, to);
      voice.accumulator = to & kAccumulatorMask;
    }
    clockEnvelope(voice, rateTicks(voice, cycles));
  }
}

// With hard sync on. A step is short enough (kLongestSyncStep) that each accumulator's MSB rises
// at most once in it, and a voice reset by sync cannot reach its own MSB again before the
// step ends.
void Sid::advanceWithSync(uint32_t cycles) {
  std::array<uint32_t, kVoices> rise{};
  for (int v = 0; v < kVoices; ++v) {
    const Voice& voice = voices_[static_cast<size_t>(v)];
    if ((voice.control & kTest) == 0) {
      rise[static_cast<size_t>(v)] = msbRiseWithin(voice.accumulator, voice.frequency, cycles);
    }
  }
  // A voice whose source's MSB rises is reset in that cycle, which also takes back a rise
  // of its own after it. Settled over the ring of three.
  std::array<uint32_t, kVoices> resetAt{};
  std::array<uint32_t, kVoices> rises = rise;
  for (int pass = 0; pass < kVoices; ++pass) {
    for (int v = 0; v < kVoices; ++v) {
      const auto i = static_cast<size_t>(v);
      const uint32_t sourceRise = rises[static_cast<size_t>((v + 2) % kVoices)];
      const bool synced = (voices_[i].control & kSync) != 0 && sourceRise != 0;
      resetAt[i] = synced ? sourceRise : 0;
      rises[i] = synced && rise[i] > sourceRise ? 0 : rise[i];
    }
  }
  for (size_t i = 0; i < voices_.size(); ++i) {
    Voice& voice = voices_[i];
    if ((voice.control & kTest) == 0) {
      const uint32_t from = voice.accumulator;
      if (resetAt[i] != 0) {
        clockNoise(voice, from, from + voice.frequency * resetAt[i]);
        const uint32_t after = voice.frequency * (cycles - resetAt[i]);
        clockNoise(voice, 0, after);
        voice.accumulator = after;
      } else {
        const uint32_t to = from + voice.frequency * cycles;
        clockNoise(voice, from, to);
        voice.accumulator = to & kAccumulatorMask;
      }
    }
    clockEnvelope(voice, rateTicks(voice, cycles));
  }
}

// `from` and `to` as the accumulator before and after, not yet wrapped (a step adds at most
// kLongestStep * 65535 to 24 bits, inside 32).
void Sid::clockNoise(Voice& voice, uint32_t from, uint32_t to) {
  const uint32_t shifts = ((to + kNoiseClockBit) >> 20) - ((from + kNoiseClockBit) >> 20);
  for (uint32_t s = 0; s < shifts; ++s) shiftNoise(voice);
}

// The 23-bit register shifts left and takes bit 22 XOR bit 17 in at bit 0.
void Sid::shiftNoise(Voice& voice) {
  if ((voice.control & kNoise) != 0 && (voice.control & 0x70) != 0) {
    const auto v = static_cast<int>(&voice - voices_.data());
    voice.noise = noiseAfterCombining(voice.noise, waveOutput(v));
  }
  const uint32_t feedback = ((voice.noise >> 22) ^ (voice.noise >> 17)) & 1u;
  voice.noise = ((voice.noise << 1) | feedback) & kNoiseMask;
}

// The 15-bit rate counter counts every cycle and starts again at 0 when it equals the
// period; a period lowered below the count lets it run on through 32768 first (the "ADSR
// delay"). Returns the envelope clocks within `cycles`.
uint32_t Sid::rateTicks(Voice& voice, uint32_t cycles) {
  const uint32_t count = voice.rateCounter;
  const uint32_t period = voice.ratePeriod;
  const uint32_t first = count < period ? period - count : 0x8000 - count + period;
  if (cycles < first) {
    voice.rateCounter = static_cast<uint16_t>((count + cycles) & 0x7FFF);
    return 0;
  }
  const uint32_t after = cycles - first;
  voice.rateCounter = static_cast<uint16_t>(after % period);
  return 1 + after / period;
}

// Whether the level may change within `cycles`: a rate counter hit falls in them and the
// level is not held (at zero, or at the sustain level in the decay).
bool Sid::envelopeMoves(const Voice& voice, uint64_t cycles) {
  const uint32_t count = voice.rateCounter;
  const uint32_t period = voice.ratePeriod;
  const uint32_t first = count < period ? period - count : 0x8000 - count + period;
  if (cycles < first) return false;
  const bool still =
      voice.heldAtZero || (voice.state == EnvelopeState::kDecaySustain &&
                           voice.level == static_cast<uint8_t>((voice.sustainRelease >> 4) * 0x11));
  return !still;
}

// Where the level cannot move (held at zero, or at the sustain level in the decay) the
// envelope clocks only turn the exponential divider, which is counted on at once.
void Sid::clockEnvelope(Voice& voice, uint32_t ticks) {
  if (ticks == 0) [[likely]]
    return;
  const bool still =
      voice.heldAtZero || (voice.state == EnvelopeState::kDecaySustain &&
                           voice.level == static_cast<uint8_t>((voice.sustainRelease >> 4) * 0x11));
  if (still) {
    voice.exponentCounter =
        static_cast<uint8_t>((voice.exponentCounter + ticks) % voice.exponentPeriod);
    return;
  }
  for (; ticks != 0; --ticks) stepEnvelope(voice);
}

void Sid::setEnvelopeState(Voice& voice, EnvelopeState state) {
  voice.state = state;
  const uint8_t rate = state == EnvelopeState::kAttack         ? voice.attackDecay >> 4
                       : state == EnvelopeState::kDecaySustain ? voice.attackDecay & 15
                                                               : voice.sustainRelease & 15;
  voice.ratePeriod = kRatePeriods[rate];
}

void Sid::stepEnvelope(Voice& voice) {
  if (voice.state == EnvelopeState::kAttack) {
    ++voice.level;
    if (voice.level == 0xFF) setEnvelopeState(voice, EnvelopeState::kDecaySustain);
  } else {
    if (++voice.exponentCounter < voice.exponentPeriod) return;
    voice.exponentCounter = 0;
    if (voice.heldAtZero) return;
    const uint8_t sustain = static_cast<uint8_t>((voice.sustainRelease >> 4) * 0x11);
    if (voice.state == EnvelopeState::kDecaySustain && voice.level == sustain) return;
    --voice.level;
  }
  // The exponential divider follows the level: it changes only where the level equals one
  // of these values, on the way down and up alike.
  switch (voice.level) {
    case 0xFF:
      voice.exponentPeriod = 1;
      break;
    case 0x5D:
      voice.exponentPeriod = 2;
      break;
    case 0x36:
      voice.exponentPeriod = 4;
      break;
    case 0x1A:
      voice.exponentPeriod = 8;
      break;
    case 0x0E:
      voice.exponentPeriod = 16;
      break;
    case 0x06:
      voice.exponentPeriod = 30;
      break;
    case 0x00:
      voice.exponentPeriod = 1;
      voice.heldAtZero = true;  // until the next attack
      break;
    default:
      break;
  }
}

// --- registers ---

void Sid::writeVoice(Voice& voice, uint8_t reg, uint8_t value) {
  switch (reg) {
    case kFrequencyLo:
      voice.frequency = (voice.frequency & 0xFF00) | value;
      break;
    case kFrequencyHi:
      voice.frequency = (voice.frequency & 0x00FF) | (uint32_t{value} << 8);
      break;
    case kPulseWidthLo:
      voice.pulseWidth = (voice.pulseWidth & 0xF00) | value;
      break;
    case kPulseWidthHi:
      voice.pulseWidth = (voice.pulseWidth & 0x0FF) | (uint32_t{value & 0x0Fu} << 8);
      break;
    case kControl: {
      const uint8_t was = voice.control;
      voice.control = value;
      syncUsed_ = ((voices_[0].control | voices_[1].control | voices_[2].control) & kSync) != 0;
      if ((value & kTest) != 0) {
        // The test bit holds the accumulator at 0 and fills the noise register with ones
        // (on the chip over some time; here at once), which frees a locked-up noise.
        voice.accumulator = 0;
        voice.noise = kNoiseMask;
      }
      if ((value & kGate) != 0 && (was & kGate) == 0) {
        voice.heldAtZero = false;
        setEnvelopeState(voice, EnvelopeState::kAttack);
      } else if ((value & kGate) == 0 && (was & kGate) != 0) {
        setEnvelopeState(voice, EnvelopeState::kRelease);
      }
      break;
    }
    case kAttackDecay:
      voice.attackDecay = value;
      setEnvelopeState(voice, voice.state);
      break;
    case kSustainRelease:
      voice.sustainRelease = value;
      setEnvelopeState(voice, voice.state);
      break;
    default:
      break;
  }
}

void Sid::write(uint16_t reg, uint8_t value, uint64_t cycle) {
  catchUp(cycle);
  quiet_ = false;  // looked at again after the next catch-up
  busValue_ = value;
  busWrittenAt_ = cycle;
  const auto r = static_cast<uint8_t>(reg & 0x1F);
  if (r < kVoices * kVoiceStride) {
    writeVoice(voices_[r / kVoiceStride], static_cast<uint8_t>(r % kVoiceStride), value);
    return;
  }
  switch (r) {
    case kCutoffLo:
      cutoff_ = (cutoff_ & 0x7F8) | (value & 7u);
      configureFilter();
      break;
    case kCutoffHi:
      cutoff_ = (cutoff_ & 7u) | (uint32_t{value} << 3);
      configureFilter();
      break;
    case kResonanceRouting:
      resonanceRouting_ = value;
      configureFilter();
      updateMixer();
      break;
    case kModeVolume:
      modeVolume_ = value;
      updateMixer();
      break;
    default:
      break;  // the read-only registers take nothing
  }
}

uint8_t Sid::busValue(uint64_t cycle) const {
  const uint64_t hold = model_ == SidModel::k6581 ? kBusHold6581 : kBusHold8580;
  return cycle - busWrittenAt_ < hold ? busValue_ : 0;
}

uint8_t Sid::read(uint16_t reg, uint64_t cycle) {
  catchUp(cycle);
  switch (reg & 0x1F) {
    case kPotX:
      return potX_;
    case kPotY:
      return potY_;
    case kOsc3:
      return static_cast<uint8_t>(waveOutput(2) >> 4);
    case kEnv3:
      return voices_[2].level;
    default:
      return busValue(cycle);
  }
}

// --- the analogue side ---

// The 12-bit value the voice's waveform selection gives to its DAC now.
[[gnu::always_inline]] inline uint32_t Sid::waveOutput(int v) const {
  const Voice& voice = voices_[static_cast<size_t>(v)];
  const uint32_t acc = voice.accumulator;
  const uint32_t saw = acc >> 12;
  const bool ring = (voice.control & kRing) != 0;
  const bool fold = ((acc ^ (ring ? ringSource(voices_, v).accumulator : 0)) & kMsb) != 0;
  const bool pulseHigh = (voice.control & kTest) != 0 || saw >= voice.pulseWidth;
  uint32_t out = 0;
  switch ((voice.control >> 4) & 7) {
    case 0:
      out = 0xFFF;
      break;  // no waveform: noise alone or nothing
    case 1:
      out = ((fold ? ~acc : acc) >> 11) & 0xFFF;
      break;
    case 2:
      out = saw;
      break;
    case 3:
      out = (*combined_[kSawTriangle])[combinedIndex(saw, fold)];
      break;
    case 4:
      out = pulseHigh ? 0xFFF : 0;
      break;
    case 5:
      out = pulseHigh ? (*combined_[kPulseTriangle])[combinedIndex(saw, fold)] : 0;
      break;
    case 6:
      out = pulseHigh ? (*combined_[kPulseSaw])[combinedIndex(saw, fold)] : 0;
      break;
    case 7:
      out = pulseHigh ? (*combined_[kPulseSawTriangle])[combinedIndex(saw, fold)] : 0;
      break;
    default:
      break;
  }
  if ((voice.control & kNoise) != 0) return out & noiseOutput(voice.noise);
  return (voice.control & 0x70) != 0 ? out : 0;
}

// The routing as factors of 1 and 0, so the mixer takes no branches.
void Sid::updateMixer() {
  for (int v = 0; v < kVoices; ++v) {
    const bool filtered = ((resonanceRouting_ >> v) & 1) != 0;
    const bool silenced = v == 2 && (modeVolume_ & kVoice3Off) != 0;
    mixer_.toFilter[static_cast<size_t>(v)] = filtered ? 1.0f : 0.0f;
    mixer_.direct[static_cast<size_t>(v)] = filtered || silenced ? 0.0f : 1.0f;
  }
  mixer_.lowPass = (modeVolume_ & kLowPass) != 0 ? 1.0f : 0.0f;
  mixer_.bandPass = (modeVolume_ & kBandPass) != 0 ? 1.0f : 0.0f;
  mixer_.highPass = (modeVolume_ & kHighPass) != 0 ? 1.0f : 0.0f;
  mixer_.volume = static_cast<float>(modeVolume_ & 15) / 15.0f * kOutputGain;
}

// The mean of a lone sawtooth, triangle or pulse, in 12-bit units, while the phase (the
// accumulator over 2^24) goes from `from` to `to` (wrapping at most once: a sample covers
// at most 0.04 of a period). Within a straight piece of the waveform the mean is its value at
// the middle; a piece with a turn or an edge is split there. `inverse` is 1 over the phase
// covered, 0 to have it worked out. -1 for the other waveforms, and under test, sync or
// ring modulation, which are taken at the sample's end.
float Sid::meanWave(int v, double from, double to, double inverse) const {
  const Voice& voice = voices_[static_cast<size_t>(v)];
  if ((voice.control & (kTest | kSync | kRing | kNoise)) != 0) return -1;
  const bool wrapped = to < from;
  const double covered = to - from + (wrapped ? 1.0 : 0.0);
  const auto over = [&] { return inverse != 0 ? inverse : 1.0 / covered; };
  // The chip's 12 bits are the phase's truncated: their mean lies half a step lower.
  constexpr double kHalfStep = 0.5;
  switch (voice.control & 0x70) {
    case kSawtooth: {
      if (!wrapped) return static_cast<float>(2048.0 * (from + to) - kHalfStep);
      const double tail = 1.0 - from;
      return static_cast<float>(2048.0 * (tail * (1.0 + from) + to * to) * over() - kHalfStep);
    }
    case kTriangle: {
      // Rising to its peak at phase one half, falling to the wrap.
      double mean = 0;
      if (wrapped) {
        mean = ((1.0 - from) * (1.0 - from) + to * to) * over();
      } else if (from < 0.5 && to >= 0.5) {
        mean = ((0.5 - from) * (0.5 + from) + (to - 0.5) * (1.5 - to)) * over();
      } else {
        mean = 1.0 - std::abs(from + to - 1.0);
      }
      return static_cast<float>(4096.0 * mean - kHalfStep);
    }
    case kPulse: {
      // High while the sawtooth's 12 bits are at or above the width.
      const double width = voice.pulseWidth / 4096.0;
      if (covered <= 0) return from >= width ? 4095.0f : 0.0f;
      const double high =
          wrapped ? std::max(0.0, 1.0 - std::max(from, width)) + std::max(0.0, to - width)
                  : std::max(0.0, to - std::max(from, width));
      return static_cast<float>(4095.0 * high * over());
    }
    default:
      return -1;
  }
}

void Sid::sampleVoices(const std::array<float, kVoices>& means, float& toFilter,
                       float& direct) const {
  const float* wave = dac_->wave.data();
  const float* envelope = dac_->envelope.data();
  float filtered = 0;
  float straight = 0;
  for (int v = 0; v < kVoices; ++v) {
    const auto i = static_cast<size_t>(v);
    // Between two DAC steps, linearly.
    const float at = std::clamp(means[i], 0.0f, 4094.999f);
    const auto step = static_cast<int>(at);
    const float level =
        wave[step] + (at - static_cast<float>(step)) * (wave[step + 1] - wave[step]);
    const float out = (level - waveZero_) * envelope[voices_[i].level];
    filtered += out * mixer_.toFilter[i];
    straight += out * mixer_.direct[i];
  }
  toFilter = filtered;
  direct = straight;
}

void Sid::mixBlock(const float* toFilter, const float* direct, int count) {
  if (samples_.size() + static_cast<size_t>(count) > kMostBuffered) samples_.clear();
  const float dc = mixerDc_;
  SidFilter filter = filter_;
  float blockerIn = blockerIn_;
  float blockerOut = blockerOut_;
  for (int i = 0; i < count; ++i) {
    filter.process(toFilter[i]);
    const float passed = filter.lowPass * mixer_.lowPass + filter.bandPass * mixer_.bandPass +
                         filter.highPass * mixer_.highPass;
    const float in = (direct[i] + passed + dc) * mixer_.volume;
    blockerOut = in - blockerIn + kBlockerPole * blockerOut;
    blockerIn = in;
    samples_.push_back(blockerOut);
  }
  filter_ = filter;
  blockerIn_ = blockerIn;
  blockerOut_ = blockerOut;
}

}  // namespace tamo::c64

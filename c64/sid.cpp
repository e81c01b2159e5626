#include "c64/sid.h"

#include <algorithm>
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
  nextSample_ = kCyclesPerSample;
  filter_.reset();
  configureFilter();
  updateMixer();
  blockerIn_ = blockerOut_ = 0;
}

void Sid::setOutputEnabled(bool on) {
  outputEnabled_ = on;
  if (on) samples_.reserve(kMostBuffered);  // filled without allocating
}

void Sid::configureFilter() {
  filter_.configure(model_, cutoff_, resonanceRouting_ >> 4);
}

// --- clocking ---

void Sid::catchUp(uint64_t cycle) {
  if (cycle <= now_) return;
  if (!outputEnabled_) {
    while (now_ < cycle) {
      const uint32_t longest = syncUsed_ ? kLongestSyncStep : kLongestStep;
      const auto step = static_cast<uint32_t>(std::min<uint64_t>(cycle - now_, longest));
      advance(step);
      now_ += step;
    }
    nextSample_ = now_ + kCyclesPerSample;
    return;
  }
  // The voices are sampled a block at a time and the block then goes through the filter and
  // mixer in one loop, which keeps the filter's chain of dependent steps apart from the rest.
  constexpr int kBlock = 64;
  std::array<float, kBlock> toFilter;
  std::array<float, kBlock> direct;
  std::array<float, kVoices> means;
  while (now_ < cycle) {
    int samples = 0;
    while (samples < kBlock && now_ < cycle) {
      if (nextSample_ - now_ == kCyclesPerSample && cycle - now_ >= kCyclesPerSample) {
        // The common case: a whole sample's cycles, over which the plain waveforms are
        // averaged.
        for (int v = 0; v < kVoices; ++v) means[static_cast<size_t>(v)] = meanWave(v);
        advance(kCyclesPerSample);
      } else {
        means.fill(-1);
        advance(static_cast<uint32_t>(std::min(cycle, nextSample_) - now_));
      }
      now_ = std::min(cycle, nextSample_);
      if (now_ == nextSample_) {
        sampleVoices(means, toFilter[static_cast<size_t>(samples)],
                     direct[static_cast<size_t>(samples)]);
        ++samples;
        nextSample_ += kCyclesPerSample;
      }
    }
    mixBlock(toFilter.data(), direct.data(), samples);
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

namespace {

constexpr double kCycles = Sid::kCyclesPerSample;
constexpr uint64_t kCycle24 = 0x1000000;

// The number of the cycles 1 ... kCyclesPerSample in which an accumulator starting at
// `from` (counting on unwrapped) has reached `threshold`.
uint32_t cyclesReaching(uint32_t from, uint32_t frequency, uint64_t threshold) {
  if (from + uint64_t{frequency} >= threshold) return Sid::kCyclesPerSample;
  if (from + uint64_t{frequency} * Sid::kCyclesPerSample < threshold) return 0;
  const auto first = static_cast<uint32_t>((threshold - from + frequency - 1) / frequency);
  return Sid::kCyclesPerSample - first + 1;
}

// The sum over those cycles of (offset + slope * accumulator), for the cycles from `first`
// to `last` (1-based, inclusive).
double sumLinear(uint32_t from, uint32_t frequency, uint32_t first, uint32_t last, double offset,
                 double slope) {
  if (last < first) return 0;
  const double count = last - first + 1;
  const double meanAccumulator = from + frequency * (first + last) / 2.0;
  return count * (offset + slope * meanAccumulator);
}

}  // namespace

// The mean of a lone sawtooth, triangle or pulse over the next sample's cycles, in 12-bit
// units: each output sample is the average of the chip's cycle-by-cycle output (a box
// filter), which takes most of the aliasing off the sharp edges before the resampler sees
// them. -1 for the other waveforms, and under test, sync or ring modulation, which are
// sampled at the sample's cycle.
float Sid::meanWave(int v) const {
  const Voice& voice = voices_[static_cast<size_t>(v)];
  if ((voice.control & (kTest | kSync | kRing | kNoise)) != 0) return -1;
  const uint32_t from = voice.accumulator;
  const uint32_t f = voice.frequency;
  const uint32_t n = kCyclesPerSample;
  switch (voice.control & 0x70) {
    case kSawtooth: {
      // Linear, less 2^24 for the cycles past the wrap.
      const uint32_t wrapped = cyclesReaching(from, f, kCycle24);
      const double sum = sumLinear(from, f, 1, n, 0, 1) - double(kCycle24) * wrapped;
      return static_cast<float>(sum / (kCycles * 4096.0));
    }
    case kTriangle: {
      // Rising to the MSB, falling from it to the wrap, rising again after it; a sample's
      // cycles meet one of the two turns at most.
      const uint32_t pastPeak = cyclesReaching(from, f, kCycle24 / 2);
      const uint32_t pastWrap = cyclesReaching(from, f, kCycle24);
      const uint32_t peakAt = n - pastPeak + 1;  // the first cycle past the turn
      const uint32_t wrapAt = n - pastWrap + 1;
      double sum = 0;
      if (from < kCycle24 / 2) {
        sum = sumLinear(from, f, 1, peakAt - 1, 0, 1) +
              sumLinear(from, f, peakAt, n, double(kCycle24 - 1), -1);
      } else {
        sum = sumLinear(from, f, 1, wrapAt - 1, double(kCycle24 - 1), -1) +
              sumLinear(from, f, wrapAt, n, -double(kCycle24), 1);
      }
      return static_cast<float>(sum / (kCycles * 2048.0));
    }
    case kPulse: {
      const uint64_t width = uint64_t{voice.pulseWidth} << 12;
      const uint32_t high = cyclesReaching(from, f, width) - cyclesReaching(from, f, kCycle24) +
                            cyclesReaching(from, f, kCycle24 + width);
      return static_cast<float>(high * (4095.0 / kCycles));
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
    float level = 0;
    if (means[i] >= 0) {
      // Between two DAC steps, linearly.
      const float at = std::min(means[i], 4094.999f);
      const auto step = static_cast<int>(at);
      level = wave[step] + (at - static_cast<float>(step)) * (wave[step + 1] - wave[step]);
    } else {
      level = wave[waveOutput(v)];
    }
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

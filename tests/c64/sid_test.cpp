#include "c64/sid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "c64/snapshot.h"
#include "c64/sound_resampler.h"
#include "common/wav_file.h"
#include "tests/support/sid_reference.h"
#include "tests/support/sound_analysis.h"

namespace tamo::c64 {
namespace {

using test::Sound;

constexpr uint64_t kSecond = 985'248;
constexpr uint8_t kVoice1 = 0;
constexpr uint8_t kVoice2 = Sid::kVoiceStride;
constexpr uint8_t kVoice3 = 2 * Sid::kVoiceStride;

uint64_t cyclesOf(double seconds) {
  return static_cast<uint64_t>(std::llround(seconds * static_cast<double>(kSecond)));
}

// The frequency register value for a tone of `hz`.
uint16_t frequencyFor(double hz) {
  return static_cast<uint16_t>(std::lround(hz * 16777216.0 / static_cast<double>(kSecond)));
}
double hzOf(uint16_t frequency) {
  return frequency * static_cast<double>(kSecond) / 16777216.0;
}

// The chip driven by register writes at given cycles; its sound goes through the resampler
// and a WAV file's bytes, and is measured as read back from them.
class SidRun {
 public:
  explicit SidRun(SidModel model = SidModel::k8580) : sid(model) { sid.setOutputEnabled(true); }

  void set(uint64_t cycle, uint8_t reg, uint8_t value) { sid.write(reg, value, cycle); }
  void setVoice(uint64_t cycle, uint8_t voice, uint16_t frequency, uint8_t attackDecay,
                uint8_t sustainRelease, uint8_t control, uint16_t pulseWidth = 0x800) {
    set(cycle, voice + Sid::kFrequencyLo, static_cast<uint8_t>(frequency));
    set(cycle, voice + Sid::kFrequencyHi, static_cast<uint8_t>(frequency >> 8));
    set(cycle, voice + Sid::kPulseWidthLo, static_cast<uint8_t>(pulseWidth));
    set(cycle, voice + Sid::kPulseWidthHi, static_cast<uint8_t>(pulseWidth >> 8));
    set(cycle, voice + Sid::kAttackDecay, attackDecay);
    set(cycle, voice + Sid::kSustainRelease, sustainRelease);
    set(cycle, voice + Sid::kControl, control);
  }

  Sound soundUntil(uint64_t cycle) {
    sid.catchUp(cycle);
    SoundResampler resampler(Sid::kSampleRate);
    std::vector<int16_t> pcm;
    resampler.process(sid.samples(), pcm);
    resampler.flush(pcm);
    sid.samples().clear();
    const std::vector<uint8_t> file = wavBytes(pcm, SoundResampler::kHostRate);
    std::vector<int16_t> read;
    uint32_t rate = 0;
    EXPECT_TRUE(parseWav(file, read, rate));
    return test::soundOf(read, rate);
  }

  Sid sid;
};

// --- oscillators ---

struct ToneCase {
  const char* name;
  SidModel model;
  uint8_t waveform;
};

class SidToneTest : public ::testing::TestWithParam<ToneCase> {};

// $1D45 is the A of the equal-tempered scale at the PAL clock: 440.0 Hz.
TEST_P(SidToneTest, FrequencyRegisterGivesTheTone) {
  SidRun run(GetParam().model);
  run.set(0, Sid::kModeVolume, 15);
  run.setVoice(0, kVoice1, 0x1D45, 0x00, 0xF0, GetParam().waveform | Sid::kGate);
  const Sound sound = run.soundUntil(cyclesOf(1.1));
  const double hz = test::frequencyByCrossings(sound.between(0.1, 1.1), sound.rate);
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.005);
  EXPECT_NEAR(hzOf(0x1D45), 440.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Waveforms, SidToneTest,
    ::testing::Values(ToneCase{"Triangle6581", SidModel::k6581, Sid::kTriangle},
                      ToneCase{"Sawtooth6581", SidModel::k6581, Sid::kSawtooth},
                      ToneCase{"Pulse6581", SidModel::k6581, Sid::kPulse},
                      ToneCase{"Triangle8580", SidModel::k8580, Sid::kTriangle},
                      ToneCase{"Sawtooth8580", SidModel::k8580, Sid::kSawtooth},
                      ToneCase{"Pulse8580", SidModel::k8580, Sid::kPulse}),
    [](const auto& info) { return std::string(info.param.name); });

// OSC3 reads the upper 8 bits of voice 3's waveform at the cycle of the read; the noise
// register shifts once each time accumulator bit 19 rises.
struct Osc3Case {
  const char* name;
  uint8_t waveform;
  uint16_t pulseWidth;
};

class SidOsc3Test : public ::testing::TestWithParam<Osc3Case> {};

TEST_P(SidOsc3Test, ReadsVoice3AtTheCycle) {
  const Osc3Case& c = GetParam();
  constexpr uint16_t kFrequency = 0x3A71;
  SidRun run;
  run.sid.setOutputEnabled(false);
  run.setVoice(0, kVoice3, kFrequency, 0, 0, c.waveform, c.pulseWidth);
  for (uint64_t cycle = 1; cycle < 60'000; cycle += 7) {
    ASSERT_EQ(run.sid.read(Sid::kOsc3, cycle),
              test::osc3Of(c.waveform, kFrequency, cycle, c.pulseWidth))
        << "cycle " << cycle;
  }
}

INSTANTIATE_TEST_SUITE_P(Waveforms, SidOsc3Test,
                         ::testing::Values(Osc3Case{"Sawtooth", Sid::kSawtooth, 0},
                                           Osc3Case{"Triangle", Sid::kTriangle, 0},
                                           Osc3Case{"Pulse", Sid::kPulse, 0x500},
                                           Osc3Case{"Noise", Sid::kNoise, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Noise combined with another waveform pulls the register's bits low until it holds only
// zeros; noise alone then stays silent until the test bit refills the register.
TEST(SidNoiseTest, CombinedNoiseLocksUpUntilTheTestBit) {
  SidRun run;
  run.sid.setOutputEnabled(false);
  run.setVoice(0, kVoice3, 0x2000, 0, 0, Sid::kNoise | Sid::kSawtooth);
  run.set(200'000, kVoice3 + Sid::kControl, Sid::kNoise);
  int nonZero = 0;
  for (uint64_t cycle = 200'001; cycle < 300'000; cycle += 97) {
    nonZero += run.sid.read(Sid::kOsc3, cycle) != 0;
  }
  EXPECT_EQ(nonZero, 0);
  run.set(300'000, kVoice3 + Sid::kControl, Sid::kNoise | Sid::kTest);
  run.set(300'010, kVoice3 + Sid::kControl, Sid::kNoise);
  for (uint64_t cycle = 300'011; cycle < 400'000; cycle += 97) {
    nonZero += run.sid.read(Sid::kOsc3, cycle) != 0;
  }
  EXPECT_GT(nonZero, 500);
}

// The shapes as heard: the sawtooth rises and drops once a period, the triangle rises and
// falls for equal times, the pulse is high for its width's share of the period and noise has
// no period at all.
TEST(SidWaveShapeTest, OutputHasEachWaveformsShape) {
  constexpr uint16_t kFrequency = 0x0DA0;  // 205 Hz: 234 samples a period
  const auto soundOf = [&](uint8_t waveform, uint16_t pulseWidth) {
    SidRun run(SidModel::k8580);
    run.set(0, Sid::kModeVolume, 15);
    run.setVoice(0, kVoice1, kFrequency, 0x00, 0xF0, waveform | Sid::kGate, pulseWidth);
    return run.soundUntil(cyclesOf(0.6));
  };
  const double period = 48000.0 / hzOf(kFrequency);
  const auto steps = [](std::span<const double> sound, double over) {
    const std::vector<double> x = test::smoothed(sound, 8);
    int rising = 0;
    int falling = 0;
    for (size_t i = 1; i < x.size(); ++i) {
      if (x[i] > x[i - 1] + over) ++rising;
      if (x[i] < x[i - 1] - over) ++falling;
    }
    return std::pair{rising, falling};
  };
  {
    const Sound saw = soundOf(Sid::kSawtooth, 0);
    const auto x = saw.between(0.2, 0.5);
    const auto [rising, falling] = steps(x, 0.0);
    EXPECT_GT(rising, falling * 10);  // falls only at the drop (with the resampler's ringing)
  }
  {
    const Sound triangle = soundOf(Sid::kTriangle, 0);
    const auto x = triangle.between(0.2, 0.5);
    const auto [rising, falling] = steps(x, 0.0);
    EXPECT_NEAR(static_cast<double>(rising) / falling, 1.0, 0.05);
  }
  for (const uint16_t width : {0x400, 0xC00}) {
    const Sound pulse = soundOf(Sid::kPulse, width);
    const auto x = pulse.between(0.2, 0.5);
    const double m = test::mean(x);
    const auto above = std::count_if(x.begin(), x.end(), [&](double v) { return v > m; });
    // High while the accumulator's top 12 bits are at or above the width.
    EXPECT_NEAR(static_cast<double>(above) / x.size(), 1.0 - width / 4096.0, 0.02) << width;
  }
  {
    const Sound noise = soundOf(Sid::kNoise, 0);
    const auto x = noise.between(0.2, 0.5);
    const double m = test::mean(x);
    double zeroLag = 0;
    double periodLag = 0;
    const auto lag = static_cast<size_t>(std::lround(period));
    for (size_t i = 0; i + lag < x.size(); ++i) {
      zeroLag += (x[i] - m) * (x[i] - m);
      periodLag += (x[i] - m) * (x[i + lag] - m);
    }
    EXPECT_GT(zeroLag, 0);
    EXPECT_LT(std::abs(periodLag) / zeroLag, 0.1);
  }
}

// A bright sawtooth keeps its aliases (what is not a harmonic) 30 dB below its harmonics,
// high notes too: each sample is the mean of the chip's cycles, not a point of them.
TEST(SidWaveShapeTest, SawtoothAliasesStayThirtyDecibelsDown) {
  for (const double hz : {440.0, 1500.0, 3000.0}) {
    const uint16_t frequency = frequencyFor(hz);
    SidRun run(SidModel::k8580);
    run.set(0, Sid::kModeVolume, 15);
    run.setVoice(0, kVoice1, frequency, 0x00, 0xF0, Sid::kSawtooth | Sid::kGate);
    const Sound sound = run.soundUntil(cyclesOf(1.2));
    const auto x = sound.between(0.2, 1.2);
    const double m = test::mean(x);
    double total = 0;
    for (const double v : x) total += (v - m) * (v - m);
    total /= static_cast<double>(x.size());
    double harmonics = 0;
    for (int k = 1; k * hzOf(frequency) < 23000; ++k) {
      const double a = test::amplitudeAt(x, sound.rate, k * hzOf(frequency));
      harmonics += a * a / 2;
    }
    EXPECT_GT(-test::decibels(std::sqrt((total - harmonics) / harmonics)), 30) << hz;
  }
}

// Hard sync: voice 3 starts again whenever voice 2's MSB rises, so it repeats at voice 2's
// period (4096 cycles here) whatever its own frequency.
TEST(SidModulationTest, HardSyncRepeatsAtTheSourcesPeriod) {
  for (const bool sync : {false, true}) {
    SidRun run;
    run.sid.setOutputEnabled(false);
    run.setVoice(0, kVoice2, 0x1000, 0, 0, Sid::kSawtooth);
    run.setVoice(0, kVoice3, 0x2A3B, 0, 0, Sid::kSawtooth | (sync ? Sid::kSync : 0));
    std::vector<uint8_t> osc3;
    for (uint64_t cycle = 0; cycle < 3 * 4096; ++cycle) {
      osc3.push_back(run.sid.read(Sid::kOsc3, 4096 + cycle));
    }
    int differing = 0;
    for (size_t i = 0; i + 4096 < osc3.size(); ++i) differing += osc3[i] != osc3[i + 4096];
    if (sync) {
      EXPECT_EQ(differing, 0);
      EXPECT_EQ(run.sid.read(Sid::kOsc3, 16384 + 2048 + 1000), 0x2A3Bu * 1000 >> 16);
    } else {
      EXPECT_GT(differing, 4000);
    }
  }
}

// Ring modulation: the triangle folds on its own MSB XOR the source's (voice 2 for voice 3).
TEST(SidModulationTest, RingModulationFoldsTheTriangleOnTheSourcesMsb) {
  constexpr uint32_t kSource = 0x1000;
  constexpr uint32_t kCarrier = 0x0733;
  SidRun run;
  run.sid.setOutputEnabled(false);
  run.setVoice(0, kVoice2, kSource, 0, 0, Sid::kSawtooth);
  run.setVoice(0, kVoice3, kCarrier, 0, 0, Sid::kTriangle | Sid::kRing);
  int folded = 0;
  for (uint64_t cycle = 1; cycle < 40'000; cycle += 13) {
    const uint32_t acc = (kCarrier * cycle) & 0xFFFFFF;
    const bool fold = (((kSource * cycle) ^ acc) & 0x800000) != 0;
    folded += fold != ((acc & 0x800000) != 0);
    const auto expected = static_cast<uint8_t>(((fold ? ~acc : acc) >> 15) & 0xFF);
    ASSERT_EQ(run.sid.read(Sid::kOsc3, cycle), expected) << cycle;
  }
  EXPECT_GT(folded, 1000);
}

// --- envelope ---

enum class Phase { kAttack, kDecay, kRelease };
struct EnvelopeCase {
  Phase phase;
  uint8_t rate;
  double publishedMs;  // the chip's published attack, decay and release times
};

// Gate off for the release at this time.
constexpr double kReleaseAt = 0.05;

class SidEnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {
 public:
  static uint8_t attackDecay(const EnvelopeCase& c) {
    return c.phase == Phase::kAttack  ? static_cast<uint8_t>(c.rate << 4)
           : c.phase == Phase::kDecay ? c.rate
                                      : 0x00;
  }
  static uint8_t sustainRelease(const EnvelopeCase& c) {
    return c.phase == Phase::kRelease ? static_cast<uint8_t>(0xF0 | c.rate)
           : c.phase == Phase::kDecay ? 0x00
                                      : 0xF0;
  }
};
class SidLongEnvelopeTest : public SidEnvelopeTest {};

// ENV3 is exact: the attack takes 255 rate periods, a whole decay or release 756.
void expectEnv3Time(const EnvelopeCase& c) {
  SidRun run;
  run.sid.setOutputEnabled(false);
  run.setVoice(0, kVoice3, 0x1000, SidEnvelopeTest::attackDecay(c),
               SidEnvelopeTest::sustainRelease(c), Sid::kTriangle | Sid::kGate);
  uint64_t start = 0;
  if (c.phase == Phase::kRelease) {
    start = cyclesOf(kReleaseAt);
    run.set(start, kVoice3 + Sid::kControl, Sid::kTriangle);
  }
  ASSERT_EQ(run.sid.read(Sid::kEnv3, start), c.phase == Phase::kRelease ? 0xFF : 0x00);
  const uint8_t target = c.phase == Phase::kAttack ? 0xFF : 0x00;
  uint64_t cycle = start;
  bool peaked = c.phase != Phase::kDecay;
  uint64_t from = start;
  while (true) {
    cycle += 4;
    const uint8_t level = run.sid.read(Sid::kEnv3, cycle);
    if (!peaked && level == 0xFF) {
      peaked = true;
      from = cycle;
    }
    if (peaked && level == target) break;
    ASSERT_LT(cycle, 30 * kSecond);
  }
  const double ms = static_cast<double>(cycle - from) * 1000.0 / kSecond;
  EXPECT_NEAR(ms, c.publishedMs, c.publishedMs * 0.05);
}

TEST_P(SidEnvelopeTest, Env3TakesThePublishedTime) {
  expectEnv3Time(GetParam());
}
TEST_P(SidLongEnvelopeTest, Env3TakesThePublishedTime) {
  expectEnv3Time(GetParam());
}

// The same times heard: a 3 kHz triangle's swing reaches its peak, or falls to nothing.
// The rates up to 400 ms; the longer ones are measured through ENV3 alone.
TEST_P(SidEnvelopeTest, OutputTakesThePublishedTime) {
  const EnvelopeCase& c = GetParam();
  SidRun run(SidModel::k8580);
  run.set(0, Sid::kModeVolume, 15);
  const uint64_t releaseAt = cyclesOf(kReleaseAt);
  run.setVoice(0, kVoice1, frequencyFor(3000), attackDecay(c), sustainRelease(c),
               Sid::kTriangle | Sid::kGate);
  if (c.phase == Phase::kRelease) run.set(releaseAt, kVoice1 + Sid::kControl, Sid::kTriangle);
  const double end = (c.phase == Phase::kRelease ? kReleaseAt : 0.01) + c.publishedMs * 1.3e-3;
  const Sound sound = run.soundUntil(cyclesOf(end));
  constexpr size_t kWindow = 16;  // one period of 3 kHz
  const std::vector<double> swing = test::swings(sound.samples, kWindow);
  const double peak = *std::max_element(swing.begin(), swing.end());
  const auto timeOf = [&](size_t window) {
    return static_cast<double>(window * kWindow) / sound.rate * 1000.0;
  };
  size_t first = 0;
  while (first < swing.size() && swing[first] < 0.99 * peak) ++first;
  ASSERT_LT(first, swing.size());
  const auto silentFrom = [&](size_t from) {
    size_t i = from;
    while (i < swing.size() && swing[i] > 0.5 / 255 * peak) ++i;
    return i;
  };
  double ms = 0;
  switch (c.phase) {
    case Phase::kAttack:
      ms = timeOf(first);
      break;
    case Phase::kDecay:
      ms = timeOf(silentFrom(first)) - timeOf(first);
      break;
    case Phase::kRelease:
      ms = timeOf(silentFrom(static_cast<size_t>(kReleaseAt * sound.rate / kWindow))) -
           kReleaseAt * 1000.0;
      break;
  }
  EXPECT_NEAR(ms, c.publishedMs, c.publishedMs * 0.05);
}

constexpr EnvelopeCase kShortRates[] = {
    {Phase::kAttack, 1, 8},    {Phase::kAttack, 4, 38}, {Phase::kAttack, 8, 100},
    {Phase::kDecay, 2, 48},    {Phase::kDecay, 5, 168}, {Phase::kRelease, 3, 72},
    {Phase::kRelease, 6, 204},
};
constexpr EnvelopeCase kLongRates[] = {
    {Phase::kAttack, 10, 500}, {Phase::kDecay, 9, 750}, {Phase::kRelease, 11, 2400}};

INSTANTIATE_TEST_SUITE_P(Short, SidEnvelopeTest, ::testing::ValuesIn(kShortRates));
INSTANTIATE_TEST_SUITE_P(Long, SidLongEnvelopeTest, ::testing::ValuesIn(kLongRates));

// The "ADSR delay": the rate counter only starts again when it equals the period, so a
// rate lowered below the count reached waits for the 15-bit counter to wrap first.
TEST(SidEnvelopeQuirkTest, RateLoweredPastTheCounterWaitsForTheWrap) {
  SidRun run;
  run.sid.setOutputEnabled(false);
  run.setVoice(0, kVoice3, 0, 0xF0, 0xF0, Sid::kGate);  // attack period 31251
  run.set(20'000, kVoice3 + Sid::kAttackDecay, 0x00);   // period 9, counter at 20000
  const uint64_t firstStep = 20'000 + (32'768 - 20'000) + 9;
  EXPECT_EQ(run.sid.read(Sid::kEnv3, firstStep - 1), 0);
  EXPECT_EQ(run.sid.read(Sid::kEnv3, firstStep), 1);
  EXPECT_EQ(run.sid.read(Sid::kEnv3, firstStep + 9 * 10), 11);
}

// Gate on and off within a frame: the attack runs while the gate is on, then the release
// takes the level down from where it got.
TEST(SidEnvelopeQuirkTest, GateOnAndOffWithinAFrame) {
  SidRun run;
  run.sid.setOutputEnabled(false);
  run.setVoice(0, kVoice3, 0, 0x00, 0xF0, Sid::kGate);
  run.set(900, kVoice3 + Sid::kControl, 0);
  EXPECT_EQ(run.sid.read(Sid::kEnv3, 900), 100);         // 900 cycles of 9-cycle steps
  EXPECT_EQ(run.sid.read(Sid::kEnv3, 900 + 9 * 2), 99);  // level 0x5D..0xFF steps: period 2
  EXPECT_EQ(run.sid.read(Sid::kEnv3, 10'000), 0);
  EXPECT_EQ(run.sid.read(Sid::kEnv3, 19'656), 0);  // and holds at zero
}

// --- output ---

// The chip's sound does not depend on how often it is caught up: a run caught up once and
// the same run caught up every 50 cycles (as a program touching the chip makes it) give
// the same samples for the plain waveforms, and the same OSC3 and ENV3 for all. The first
// takes whole spans voice by voice, the second the general way half sample by half sample.
TEST(SidOutputTest, CatchingUpInShortOrLongSpansGivesTheSameSound) {
  struct Case {
    const char* name;
    uint8_t voice2;    // voice 2's waveform and gate
    double tolerance;  // the largest difference between the two runs' samples
  };
  for (const Case c : {Case{"pulse, sawtooth, triangle", Sid::kSawtooth | Sid::kGate, 1e-5},
                       Case{"noise for the sawtooth", Sid::kNoise | Sid::kGate, 0.01}}) {
    SidRun once(SidModel::k6581);
    SidRun often(SidModel::k6581);
    for (SidRun* run : {&once, &often}) {
      run->set(100, Sid::kModeVolume, Sid::kLowPass | 15);
      run->set(100, Sid::kResonanceRouting, 0xF3);
      run->set(100, Sid::kCutoffHi, 0x40);
      run->setVoice(100, kVoice1, 0x1D45, 0x22, 0xA8, Sid::kPulse | Sid::kGate, 0x800);
      run->setVoice(100, kVoice2, 0x2BE8, 0x11, 0xC9, c.voice2);
      run->setVoice(100, kVoice3, 0x3A8A, 0x00, 0xF0, Sid::kTriangle | Sid::kGate);
    }
    for (uint64_t cycle = 150; cycle < 200'000; cycle += 50) often.sid.catchUp(cycle);
    once.sid.catchUp(often.sid.clock());
    const std::vector<float>& a = once.sid.samples();
    const std::vector<float>& b = often.sid.samples();
    ASSERT_EQ(a.size(), b.size()) << c.name;
    ASSERT_GT(a.size(), 19'000u);
    float most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    EXPECT_LT(most, c.tolerance) << c.name;
    for (const uint8_t reg : {Sid::kOsc3, Sid::kEnv3}) {
      EXPECT_EQ(once.sid.read(reg, often.sid.clock()), often.sid.read(reg, often.sid.clock()))
          << c.name;
    }
  }
}

// Silence is not passed through the resampler once it rests, yet the output is as if it
// were: a tone, a second and a half of zeros and the tone again give the same samples, at
// the same places, as with the zeros replaced by a level too small to be heard.
TEST(SidOutputTest, TheResamplerSkipsSilenceWithoutMovingTheSound) {
  const auto run = [](float silence, size_t piece) {
    std::vector<float> in;
    for (size_t i = 0; i < 20'000; ++i)
      in.push_back(0.5f * std::sin(0.05f * static_cast<float>(i)));
    in.insert(in.end(), 144'001, silence);
    for (size_t i = 0; i < 20'000; ++i)
      in.push_back(0.5f * std::sin(0.07f * static_cast<float>(i)));
    SoundResampler resampler(Sid::kSampleRate);
    std::vector<int16_t> out;
    for (size_t at = 0; at < in.size(); at += piece) {
      resampler.process(std::span(in).subspan(at, std::min(piece, in.size() - at)), out);
    }
    resampler.flush(out);
    return out;
  };
  const std::vector<int16_t> fed = run(1e-20f, 1'916);
  for (const size_t piece : {size_t{1'916}, size_t{777}}) {
    const std::vector<int16_t> skipped = run(0.0f, piece);
    ASSERT_EQ(skipped.size(), fed.size()) << piece;
    int most = 0;
    for (size_t i = 0; i < fed.size(); ++i) most = std::max(most, std::abs(skipped[i] - fed[i]));
    EXPECT_LE(most, 1) << piece;
  }
  EXPECT_NEAR(static_cast<double>(fed.size()), (40'000 + 144'001) / 2.0, 1);
}

// --- filter, volume and digis ---

// The 8580's curve: at resonance 0 the low pass is 3 dB down at the curve's frequency. A
// sawtooth's harmonic is put on the cutoff and measured with and without the filter.
TEST(SidFilterTest, LowPassIsThreeDecibelsDownAtTheCutoff) {
  struct Point {
    uint16_t cutoff;
    int harmonic;
  };
  for (const Point p : {Point{0x100, 1}, Point{0x400, 4}, Point{0x600, 6}}) {
    const double cutoffHz = SidFilter::cutoffHz(SidModel::k8580, p.cutoff);
    const uint16_t frequency = frequencyFor(cutoffHz / p.harmonic);
    const double toneHz = hzOf(frequency) * p.harmonic;
    double level[2] = {};
    for (const bool filtered : {false, true}) {
      SidRun run(SidModel::k8580);
      run.set(0, Sid::kCutoffLo, p.cutoff & 7);
      run.set(0, Sid::kCutoffHi, static_cast<uint8_t>(p.cutoff >> 3));
      run.set(0, Sid::kResonanceRouting, filtered ? 0x01 : 0x00);
      run.set(0, Sid::kModeVolume, Sid::kLowPass | 15);
      run.setVoice(0, kVoice1, frequency, 0x00, 0xF0, Sid::kSawtooth | Sid::kGate);
      const Sound sound = run.soundUntil(cyclesOf(0.6));
      level[filtered] = test::amplitudeAt(sound.between(0.1, 0.6), sound.rate, toneHz);
    }
    const double db = test::decibels(level[1] / level[0]);
    const double exact = test::decibels(1 / std::sqrt(1 + std::pow(toneHz / cutoffHz, 4)));
    EXPECT_NEAR(db, -3.01, 0.5) << "cutoff " << p.cutoff << " at " << cutoffHz << " Hz";
    EXPECT_NEAR(db, exact, 0.3);
  }
}

TEST(SidFilterTest, CurvesOfBothModels) {
  EXPECT_NEAR(SidFilter::cutoffHz(SidModel::k8580, 0), 30, 1);
  EXPECT_NEAR(SidFilter::cutoffHz(SidModel::k8580, 0x7FF), 12000, 1);
  EXPECT_NEAR(SidFilter::cutoffHz(SidModel::k6581, 0), 200, 1);
  EXPECT_NEAR(SidFilter::cutoffHz(SidModel::k6581, 0x7FF), 18000, 1);
  double last = 0;
  for (uint32_t fc = 0; fc < 2048; fc += 16) {
    const double hz = SidFilter::cutoffHz(SidModel::k6581, fc);
    EXPECT_GE(hz, last);
    last = hz;
  }
  // Flat low, steep in the middle.
  EXPECT_LT(SidFilter::cutoffHz(SidModel::k6581, 512), 1500);
  EXPECT_GT(SidFilter::cutoffHz(SidModel::k6581, 1400) - SidFilter::cutoffHz(SidModel::k6581, 900),
            8000);
}

// Volume writes at 8 kHz, alternating 15 and 0: a 4 kHz tone, loud on the 6581 (its mixer's
// DC follows the volume) and all but silent on the 8580.
TEST(SidDigiTest, VolumeWritesPlayAToneOnThe6581) {
  double level[2] = {};
  for (const SidModel model : {SidModel::k6581, SidModel::k8580}) {
    SidRun run(model);
    for (uint64_t write = 0; write < 8000 * 6 / 10; ++write) {
      run.set(write * kSecond / 8000, Sid::kModeVolume, write % 2 == 0 ? 15 : 0);
    }
    const Sound sound = run.soundUntil(cyclesOf(0.6));
    const auto x = sound.between(0.1, 0.55);
    level[static_cast<int>(model)] = test::amplitudeAt(x, sound.rate, 4000);
    if (model == SidModel::k6581) {
      EXPECT_NEAR(test::frequencyByCrossings(x, sound.rate), 4000, 4000 * 0.005);
    }
  }
  EXPECT_GT(level[0], 0.1);
  EXPECT_GT(test::decibels(level[0] / level[1]), 20);
}

// --- registers ---

TEST(SidRegisterTest, WriteOnlyRegistersReadTheDecayingBus) {
  for (const SidModel model : {SidModel::k6581, SidModel::k8580}) {
    Sid sid(model);
    const uint64_t hold = model == SidModel::k6581 ? Sid::kBusHold6581 : Sid::kBusHold8580;
    sid.write(Sid::kCutoffHi, 0x5A, 100);
    EXPECT_EQ(sid.read(0x00, 101), 0x5A);
    EXPECT_EQ(sid.read(0x1F, 100 + hold - 1), 0x5A);
    EXPECT_EQ(sid.read(0x18, 100 + hold), 0x00);
  }
}

TEST(SidRegisterTest, PaddlesReadFullWithNoneConnected) {
  Sid sid;
  EXPECT_EQ(sid.read(Sid::kPotX, 10), 0xFF);
  EXPECT_EQ(sid.read(Sid::kPotY, 10), 0xFF);
  sid.setPaddles(17, 200);
  EXPECT_EQ(sid.read(Sid::kPotX, 20), 17);
  EXPECT_EQ(sid.read(Sid::kPotY + 0x3E0, 20), 200);  // mirrored every 32 bytes
}

TEST(SidRegisterTest, RegistersRepeatOverTheSlot) {
  Sid sid;
  sid.write(0x3E0 + kVoice3 + Sid::kFrequencyHi, 0x10, 0);
  sid.write(0x20 + kVoice3 + Sid::kControl, Sid::kSawtooth, 0);
  EXPECT_EQ(sid.read(0x200 + Sid::kOsc3, 256), 0x10);  // $1000 for 256 cycles: $100000
}

// --- the DACs and combined waveforms ---

TEST(SidDacTest, LaddersOfBothModels) {
  const auto exact = ladderWeights<12>(2.0, true);
  for (int bit = 0; bit < 12; ++bit) EXPECT_NEAR(exact[bit], (1 << bit) / 4095.0, 1e-12);
  const auto chip6581 = ladderWeights<12>(2.2, false);
  // The larger bits weigh less than twice the bit below them.
  for (int bit = 6; bit < 12; ++bit) EXPECT_LT(chip6581[bit], 2 * chip6581[bit - 1]);
  EXPECT_GT(chip6581[11], 0.4);
}

TEST(SidDacTest, CombinedWaveformsAreWeakerThanTheirParts) {
  for (const SidModel model : {SidModel::k6581, SidModel::k8580}) {
    const CombinedTable& st = combinedWaveTable(model, kSawTriangle);
    for (uint32_t saw = 0; saw < 4096; ++saw) {
      const uint32_t both = saw & triangleOf(saw, (saw & 0x800) != 0);
      ASSERT_EQ(st[combinedIndex(saw, (saw & 0x800) != 0)] & ~both, 0u) << saw;
    }
  }
  // The 8580's combinations keep more of their bits than the 6581's.
  for (const CombinedWave wave : {kSawTriangle, kPulseTriangle, kPulseSaw, kPulseSawTriangle}) {
    uint64_t bits[2] = {};
    for (const SidModel model : {SidModel::k6581, SidModel::k8580}) {
      for (const uint16_t v : combinedWaveTable(model, wave)) {
        bits[static_cast<int>(model)] += static_cast<uint64_t>(std::popcount(v));
      }
    }
    EXPECT_LT(bits[0], bits[1]) << static_cast<int>(wave);
    EXPECT_GT(bits[0], 0u);
  }
}

// --- snapshots ---

// The chip's digital state goes into a snapshot whole: a chip loaded from one reads back
// what the saved one reads, cycle for cycle; a value no chip can hold is refused.
TEST(SidSnapshotTest, ALoadedChipGoesOnAsTheSavedOne) {
  Sid saved(SidModel::k8580);
  saved.write(kVoice3 + Sid::kFrequencyHi, 0x21, 0);
  saved.write(kVoice3 + Sid::kAttackDecay, 0x59, 0);
  saved.write(kVoice3 + Sid::kSustainRelease, 0x84, 0);
  saved.write(kVoice3 + Sid::kControl, Sid::kNoise | Sid::kGate, 0);
  saved.catchUp(123'457);
  StateWriter writer;
  saved.serialize(writer);
  Sid loaded;
  StateReader reader(writer.bytes());
  loaded.serialize(reader);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(loaded.model(), SidModel::k8580);
  for (uint64_t cycle = 123'460; cycle < 400'000; cycle += 997) {
    ASSERT_EQ(loaded.read(Sid::kOsc3, cycle), saved.read(Sid::kOsc3, cycle)) << cycle;
    ASSERT_EQ(loaded.read(Sid::kEnv3, cycle), saved.read(Sid::kEnv3, cycle)) << cycle;
  }
  std::vector<uint8_t> damaged = writer.bytes();
  damaged[0] = 7;  // the model
  Sid refused;
  StateReader bad(damaged);
  refused.serialize(bad);
  EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace tamo::c64

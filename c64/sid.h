#pragma once

// The 6581/8580 Sound Interface Device: three voices (a 24-bit phase accumulator, sawtooth,
// triangle, pulse and noise waveforms, ring modulation and hard sync, an ADSR envelope),
// the multimode filter, the master volume, the paddle inputs and the read-back of voice 3.
//
// The chip has no events of its own: it catches up lazily when it is touched and when the
// machine takes its sound at a frame end. The accumulators, the noise registers and the
// envelope counters are brought forward exactly, cycle for cycle, in closed form over spans
// (so OSC3 and ENV3 read back what the chip gives at the cycle of the read); the analogue
// side (DACs, filter, mixer) gives one sample every 10.263 cycles (96 kHz), and only while
// sound output is on. While every envelope rests at zero and the filter and the output
// coupling have settled, the output is silence until the next register write, which costs
// no more than the digital state.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "c64/chip.h"
#include "c64/sid_dac.h"
#include "c64/sid_filter.h"

namespace tamo::c64 {

class Sid {
 public:
  static constexpr double kClockHz = 985248.0;  // PAL
  // The chip's own output rate, twice the host's 48 kHz, so the resampler only halves it.
  // Samples fall between cycles: the sample clock counts ticks of 1/6000 cycle; a sample
  // lasts 985,248 / 96,000 = 10.263 cycles, 61,578 ticks, and is made of two halves.
  static constexpr uint32_t kSampleRateHz = 96000;
  static constexpr double kSampleRate = kSampleRateHz;
  static constexpr uint64_t kTicksPerCycle = 6000;
  static constexpr uint64_t kTicksPerHalf = 30789;
  static_assert(985248 * kTicksPerCycle == kSampleRateHz * 2 * kTicksPerHalf);
  static constexpr int kVoices = 3;
  // Registers of voice 1; voice 2 and 3 follow 7 and 14 registers on.
  enum Register : uint8_t {
    kFrequencyLo = 0x00,
    kFrequencyHi = 0x01,
    kPulseWidthLo = 0x02,
    kPulseWidthHi = 0x03,
    kControl = 0x04,
    kAttackDecay = 0x05,
    kSustainRelease = 0x06,
    kCutoffLo = 0x15,
    kCutoffHi = 0x16,
    kResonanceRouting = 0x17,
    kModeVolume = 0x18,
    kPotX = 0x19,
    kPotY = 0x1A,
    kOsc3 = 0x1B,
    kEnv3 = 0x1C,
  };
  static constexpr uint8_t kVoiceStride = 7;
  // The control register's bits.
  enum Control : uint8_t {
    kGate = 0x01,
    kSync = 0x02,
    kRing = 0x04,
    kTest = 0x08,
    kTriangle = 0x10,
    kSawtooth = 0x20,
    kPulse = 0x40,
    kNoise = 0x80,
  };
  // The mode/volume register's bits above the volume.
  enum Mode : uint8_t { kLowPass = 0x10, kBandPass = 0x20, kHighPass = 0x40, kVoice3Off = 0x80 };
  // The envelope rate counter's period for each 4-bit rate, in cycles: one envelope step
  // per period in the attack, one per period times the exponential divider in the decay
  // and release. The attack takes 255 periods (2 ms to 8 s), a full decay 756 (6 ms to 24 s).
  static constexpr std::array<uint16_t, 16> kRatePeriods = {
      9, 32, 63, 95, 149, 220, 267, 313, 392, 977, 1954, 3126, 3907, 11720, 19532, 31251};
  // How long the data bus holds the last value for a read of a write-only register.
  static constexpr uint64_t kBusHold6581 = 7'000;
  static constexpr uint64_t kBusHold8580 = 650'000;

  explicit Sid(SidModel model = SidModel::k6581);

  // The reset line: every register 0, envelopes silent, the clock back to cycle 0.
  void reset();
  uint8_t read(uint16_t reg, uint64_t cycle);
  void write(uint16_t reg, uint8_t value, uint64_t cycle);
  void catchUp(uint64_t cycle);
  uint64_t nextEvent() const { return kNever; }

  SidModel model() const { return model_; }
  void setModel(SidModel model);
  // The paddles' positions, 0-255, as the POT registers read them (255: none connected).
  void setPaddles(uint8_t x, uint8_t y) {
    potX_ = x;
    potY_ = y;
  }

  // Sound: while on, the chip appends one sample every two kTicksPerHalf ticks (about -1
  // to 1) to its buffer, which the machine takes at frame ends. Off, only the digital state is
  // kept, which costs far less.
  void setOutputEnabled(bool on);
  bool outputEnabled() const { return outputEnabled_; }
  std::vector<float>& samples() { return samples_; }

  uint64_t clock() const { return now_; }

  // The snapshot's fields: the registers and the digital state. The analogue state (the
  // filter's integrators, the output's coupling) starts again from rest after a load.
  template <typename Archive>
  void serialize(Archive& a) {
    a(model_, voices_, cutoff_, resonanceRouting_, modeVolume_, potX_, potY_, busValue_,
      busWrittenAt_, now_, halfEnd_, syncUsed_);
    if constexpr (requires { a.fail(); }) {
      bool ok = static_cast<uint8_t>(model_) <= 1 && cutoff_ <= 0x7FF &&
                now_ < (uint64_t{1} << 48) && halfEnd_ > now_ * kTicksPerCycle &&
                halfEnd_ - now_ * kTicksPerCycle <= kTicksPerHalf;
      for (const Voice& v : voices_) ok = ok && v.valid();
      if (!ok) {
        a.fail();
        return;
      }
      setModel(model_);
      updateMixer();
      filter_.reset();
      blockerIn_ = blockerOut_ = 0;
      restAnalogue();
    }
  }

 private:
  enum class EnvelopeState : uint8_t { kAttack, kDecaySustain, kRelease };
  struct Voice {
    // oscillator
    uint32_t accumulator = 0;
    uint32_t frequency = 0;
    uint32_t pulseWidth = 0;
    uint8_t control = 0;
    uint32_t noise = 0x7FFFFF;
    // envelope
    uint8_t attackDecay = 0;
    uint8_t sustainRelease = 0;
    EnvelopeState state = EnvelopeState::kRelease;
    uint8_t level = 0;
    bool heldAtZero = true;
    uint16_t rateCounter = 0;
    uint16_t ratePeriod = kRatePeriods[0];
    uint8_t exponentCounter = 0;
    uint8_t exponentPeriod = 1;

    template <typename Archive>
    void serialize(Archive& a) {
      a(accumulator, frequency, pulseWidth, control, noise, attackDecay, sustainRelease, state,
        level, heldAtZero, rateCounter, ratePeriod, exponentCounter, exponentPeriod);
    }
    // Every value one the chip can hold (a snapshot's are checked).
    bool valid() const {
      const bool knownPeriod =
          std::find(kRatePeriods.begin(), kRatePeriods.end(), ratePeriod) != kRatePeriods.end();
      const bool knownDivider = exponentPeriod == 1 || exponentPeriod == 2 || exponentPeriod == 4 ||
                                exponentPeriod == 8 || exponentPeriod == 16 || exponentPeriod == 30;
      return accumulator <= 0xFFFFFF && frequency <= 0xFFFF && pulseWidth <= 0xFFF &&
             noise <= 0x7FFFFF && static_cast<uint8_t>(state) <= 2 && rateCounter <= 0x7FFF &&
             knownPeriod && knownDivider && exponentCounter < 30;
    }
  };

  void advance(uint32_t cycles);
  void advanceDigital(uint64_t cycle);
  void advanceWithSync(uint32_t cycles);
  // The longest span brought on at once: the accumulators, unwrapped, stay within 32 bits;
  // with hard sync on, each MSB rises at most once (2^23 / 65535 cycles is just over 128).
  static constexpr uint32_t kLongestStep = 32768;
  static constexpr uint32_t kLongestSyncStep = 128;
  void clockNoise(Voice& voice, uint32_t from, uint32_t to);
  void shiftNoise(Voice& voice);
  static uint32_t rateTicks(Voice& voice, uint32_t cycles);
  static bool envelopeMoves(const Voice& voice, uint64_t cycles);
  void stepEnvelope(Voice& voice);
  void clockEnvelope(Voice& voice, uint32_t ticks);
  void setEnvelopeState(Voice& voice, EnvelopeState state);
  void writeVoice(Voice& voice, uint8_t reg, uint8_t value);
  uint32_t waveOutput(int voice) const;
  void catchUpQuietly(uint64_t cycle);
  void catchUpSounding(uint64_t cycle);
  bool voicesArePlain() const;
  void catchUpPlain(uint64_t cycle);
  // Spans shorter than this (a few halves) go the general way.
  static constexpr uint64_t kShortestPlainSpan = 64;
  bool settledQuiet();
  void restAnalogue();
  float meanWave(int voice, double from, double to, double reciprocal) const;
  void sampleVoices(const std::array<float, kVoices>& means, float& toFilter, float& direct) const;
  void mixBlock(const float* toFilter, const float* direct, int count);
  void updateMixer();
  void configureFilter();
  uint8_t busValue(uint64_t cycle) const;

  static const Voice& ringSource(const std::array<Voice, kVoices>& voices, int voice) {
    return voices[static_cast<size_t>((voice + 2) % kVoices)];
  }

  SidModel model_;
  const SidDacTables* dac_;
  std::array<const CombinedTable*, kCombinedWaves> combined_{};
  float waveZero_ = 0.5f;
  float mixerDc_ = 0;
  std::array<Voice, kVoices> voices_{};
  bool syncUsed_ = false;
  uint32_t cutoff_ = 0;
  uint8_t resonanceRouting_ = 0;
  uint8_t modeVolume_ = 0;
  uint8_t potX_ = 0xFF;
  uint8_t potY_ = 0xFF;
  uint8_t busValue_ = 0;
  uint64_t busWrittenAt_ = 0;
  SidFilter filter_;
  struct Mixer {
    std::array<float, kVoices> toFilter{};
    std::array<float, kVoices> direct{};
    float lowPass = 0;
    float bandPass = 0;
    float highPass = 0;
    float volume = 0;
  } mixer_;
  uint64_t now_ = 0;
  uint64_t halfEnd_ = kTicksPerHalf;  // the tick at which the half sample being made ends
  // Each voice's waveform (12-bit units) summed over the ticks of that half up to now_, and
  // the means of the three halves before it, oldest first.
  std::array<float, kVoices> carried_{};
  std::array<std::array<float, kVoices>, 3> halves_{};
  bool quiet_ = false;  // silence until the next register write
  bool outputEnabled_ = false;
  // The C64's output coupling capacitor: a high pass at about 16 Hz takes the mixer's DC off.
  float blockerIn_ = 0;
  float blockerOut_ = 0;
  std::vector<float> samples_;
};

}  // namespace tamo::c64

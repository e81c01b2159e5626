#pragma once

// The SID's filter: a two-integrator state-variable filter giving low, band and high pass at
// once, run at the chip's output sample rate. It is solved in the trapezoidal (bilinear,
// pre-warped) form, which stays stable at any cutoff and puts the -3 dB point of the low
// pass at resonance 0 exactly on the cutoff frequency the chip model's curve gives.

#include <cmath>
#include <cstdint>

#include "c64/sid_dac.h"

namespace tamo::c64 {

class SidFilter {
 public:
  // The cutoff frequency for the 11-bit cutoff value. The 8580's curve is nearly straight,
  // about 5.8 Hz a step from 30 Hz to 12 kHz. The 6581's is an S: it stays low (about
  // 200 Hz) over the lowest quarter of the range, rises steeply through the middle and
  // flattens out near 18 kHz; real chips differ a good deal, this is a typical one.
  static double cutoffHz(SidModel model, uint32_t cutoff11);
  // The quality factor for the 4-bit resonance: 0.707 (no peak) at 0 on both models, up to
  // about 1.7 on the 6581 and 2.8 on the 8580.
  static double resonanceQ(SidModel model, uint32_t resonance4);

  void setSampleRate(double hz) { sampleRate_ = hz; }
  void reset() { ic1_ = ic2_ = 0; }
  // Whether the integrators hold less than `rest`: with no input the outputs are that small.
  bool settled(float rest) const { return std::abs(ic1_) < rest && std::abs(ic2_) < rest; }
  void configure(SidModel model, uint32_t cutoff11, uint32_t resonance4);

  // One sample through; the three outputs are left for the mixer.
  void process(float in) {
    const float v3 = in - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    lowPass = v2;
    bandPass = v1;
    highPass = in - k_ * v1 - v2;
  }

  float lowPass = 0;
  float bandPass = 0;
  float highPass = 0;

 private:
  double sampleRate_ = 123156.0;
  float ic1_ = 0;
  float ic2_ = 0;
  float a1_ = 0;
  float a2_ = 0;
  float a3_ = 0;
  float k_ = 1.414f;
};

}  // namespace tamo::c64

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

  // The mix of the three outputs with these gains, for `count` samples of input. Each step
  // is the integrators' state times a 2x2 matrix plus the input; two steps are taken at once
  // (the matrix squared), so the chain of dependent operations is half as long.
  void processBlock(const float* in, float* passed, int count, float lowGain, float bandGain,
                    float highGain) {
    // low = (ic2 + ic2') / 2, band = (ic1 + ic1') / 2, high = in - k band - low.
    const float c1 = 0.5f * (bandGain - highGain * k_);
    const float c2 = 0.5f * (lowGain - highGain);
    float s1 = ic1_;
    float s2 = ic2_;
    int i = 0;
    for (; i + 1 < count; i += 2) {
      const float x0 = in[i];
      const float x1 = in[i + 1];
      const float t1 = m11_ * s1 + m12_ * s2 + b1_ * x0;
      const float t2 = m21_ * s1 + m22_ * s2 + b2_ * x0;
      const float u1 = (n11_ * s1 + n12_ * s2) + (p1_ * x0 + b1_ * x1);
      const float u2 = (n21_ * s1 + n22_ * s2) + (p2_ * x0 + b2_ * x1);
      passed[i] = c1 * (s1 + t1) + c2 * (s2 + t2) + highGain * x0;
      passed[i + 1] = c1 * (t1 + u1) + c2 * (t2 + u2) + highGain * x1;
      s1 = u1;
      s2 = u2;
    }
    if (i < count) {
      const float x = in[i];
      const float t1 = m11_ * s1 + m12_ * s2 + b1_ * x;
      const float t2 = m21_ * s1 + m22_ * s2 + b2_ * x;
      passed[i] = c1 * (s1 + t1) + c2 * (s2 + t2) + highGain * x;
      s1 = t1;
      s2 = t2;
    }
    ic1_ = s1;
    ic2_ = s2;
  }

 private:
  double sampleRate_ = 123156.0;
  float ic1_ = 0;
  float ic2_ = 0;
  // One step: (ic1, ic2) <- m (ic1, ic2) + b in; two steps: n (ic1, ic2) + m b in0 + b in1.
  float m11_ = 1, m12_ = 0, m21_ = 0, m22_ = 1;
  float b1_ = 0, b2_ = 0;
  float n11_ = 1, n12_ = 0, n21_ = 0, n22_ = 1;
  float p1_ = 0, p2_ = 0;
  float k_ = 1.414f;
};

}  // namespace tamo::c64

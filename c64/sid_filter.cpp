#include "c64/sid_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamo::c64 {

double SidFilter::cutoffHz(SidModel model, uint32_t cutoff11) {
  const double x = static_cast<double>(cutoff11 & 0x7FF) / 2047.0;
  if (model == SidModel::k8580) return 30.0 + x * (12000.0 - 30.0);
  // A logistic S between 200 Hz and 18 kHz, steepest at 55 % of the range.
  constexpr double kLow = 200.0;
  constexpr double kHigh = 18000.0;
  const auto s = [](double t) { return 1.0 / (1.0 + std::exp(-(t - 0.55) * 9.0)); };
  const double shape = (s(x) - s(0)) / (s(1) - s(0));
  return kLow + shape * (kHigh - kLow);
}

double SidFilter::resonanceQ(SidModel model, uint32_t resonance4) {
  const double r = static_cast<double>(resonance4 & 15) / 15.0;
  constexpr double kFlat = 0.70710678;
  return model == SidModel::k6581 ? kFlat + r * (1.7 - kFlat) : kFlat * std::pow(4.0, r);
}

void SidFilter::configure(SidModel model, uint32_t cutoff11, uint32_t resonance4) {
  // Below the Nyquist limit with room to spare, so the pre-warp stays finite.
  const double hz = std::min(cutoffHz(model, cutoff11), sampleRate_ * 0.45);
  const double g = std::tan(std::numbers::pi * hz / sampleRate_);
  const double k = 1.0 / resonanceQ(model, resonance4);
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * g * a1;
  // The trapezoidal step: v1 = a1 ic1 + a2 (in - ic2), v2 = ic2 + a2 ic1 + a3 (in - ic2),
  // then ic1' = 2 v1 - ic1, ic2' = 2 v2 - ic2, written as a matrix on the state.
  const double m11 = 2 * a1 - 1, m12 = -2 * a2, m21 = 2 * a2, m22 = 1 - 2 * a3;
  const double b1 = 2 * a2, b2 = 2 * a3;
  m11_ = static_cast<float>(m11);
  m12_ = static_cast<float>(m12);
  m21_ = static_cast<float>(m21);
  m22_ = static_cast<float>(m22);
  b1_ = static_cast<float>(b1);
  b2_ = static_cast<float>(b2);
  n11_ = static_cast<float>(m11 * m11 + m12 * m21);
  n12_ = static_cast<float>(m11 * m12 + m12 * m22);
  n21_ = static_cast<float>(m21 * m11 + m22 * m21);
  n22_ = static_cast<float>(m21 * m12 + m22 * m22);
  p1_ = static_cast<float>(m11 * b1 + m12 * b2);
  p2_ = static_cast<float>(m21 * b1 + m22 * b2);
  k_ = static_cast<float>(k);
}

}  // namespace tamo::c64

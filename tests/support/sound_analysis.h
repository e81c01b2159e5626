#pragma once

// Measurements on sound as the program writes it: 16-bit samples at a known rate.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace tamo::test {

struct Sound {
  std::vector<double> samples;  // -1 to 1
  double rate = 48000;

  size_t at(double seconds) const {
    return std::min(samples.size(), static_cast<size_t>(std::max(0.0, seconds) * rate));
  }
  std::span<const double> between(double from, double to) const {
    const size_t a = at(from);
    return std::span<const double>(samples).subspan(a, at(to) - a);
  }
};

inline Sound soundOf(std::span<const int16_t> pcm, double rate) {
  Sound sound;
  sound.rate = rate;
  sound.samples.reserve(pcm.size());
  for (const int16_t s : pcm) sound.samples.push_back(s / 32768.0);
  return sound;
}

inline double mean(std::span<const double> x) {
  double sum = 0;
  for (const double v : x) sum += v;
  return x.empty() ? 0 : sum / static_cast<double>(x.size());
}

// The fundamental from the rising crossings of the mean, interpolated between samples:
// crossings less one over the time from the first to the last. A crossing counts only after
// the signal has been a tenth of its RMS below the mean, so ripple near the mean (a DAC's
// uneven step, a band limit's ringing) does not count twice.
inline double frequencyByCrossings(std::span<const double> x, double rate) {
  const double m = mean(x);
  double power = 0;
  for (const double v : x) power += (v - m) * (v - m);
  const double below = -0.1 * std::sqrt(power / static_cast<double>(std::max<size_t>(1, x.size())));
  double first = -1;
  double last = -1;
  int crossings = 0;
  bool armed = false;
  for (size_t i = 1; i < x.size(); ++i) {
    const double a = x[i - 1] - m;
    const double b = x[i] - m;
    if (a < below) armed = true;
    if (armed && a < 0 && b >= 0) {
      armed = false;
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

// The amplitude of the component at `hz` (Goertzel over a Hann window).
inline double amplitudeAt(std::span<const double> x, double rate, double hz) {
  const double w = 2 * std::numbers::pi * hz / rate;
  double re = 0;
  double im = 0;
  double windowSum = 0;
  const double n = static_cast<double>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
    re += x[i] * hann * std::cos(w * static_cast<double>(i));
    im -= x[i] * hann * std::sin(w * static_cast<double>(i));
    windowSum += hann;
  }
  return 2 * std::hypot(re, im) / windowSum;
}

// Each sample the mean of the `width` from it on: takes off the band limit's ringing.
inline std::vector<double> smoothed(std::span<const double> x, size_t width) {
  std::vector<double> out;
  for (size_t i = 0; i + width <= x.size(); ++i) {
    out.push_back(mean(x.subspan(i, width)));
  }
  return out;
}

inline double decibels(double ratio) {
  return 20 * std::log10(ratio);
}

// The peak-to-peak swing in each window of `window` samples.
inline std::vector<double> swings(std::span<const double> x, size_t window) {
  std::vector<double> out;
  for (size_t i = 0; i + window <= x.size(); i += window) {
    const auto [lo, hi] = std::minmax_element(x.begin() + static_cast<std::ptrdiff_t>(i),
                                              x.begin() + static_cast<std::ptrdiff_t>(i + window));
    out.push_back(*hi - *lo);
  }
  return out;
}

}  // namespace tamo::test

#include "c64/sound_resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace tamo::c64 {

SoundResampler::SoundResampler(double inputRate, uint32_t outputRate) : outputRate_(outputRate) {
  // Medium quality: a pass band to 20 kHz and more than 16 bits of stop band, in one thread.
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  resampler_ = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
  if (error != nullptr || resampler_ == nullptr) {
    throw std::runtime_error(std::string("resampler: ") + (error != nullptr ? error : "failed"));
  }
  buffer_.resize(4096);
  const auto whole = static_cast<uint64_t>(std::llround(inputRate));
  if (static_cast<double>(whole) == inputRate && whole != 0) {
    const uint64_t common = std::gcd(whole, uint64_t{outputRate});
    periodIn_ = whole / common;
    periodOut_ = outputRate / common;
  }
}

SoundResampler::~SoundResampler() {
  soxr_delete(resampler_);
}

void SoundResampler::drain(const float* in, size_t length, std::vector<int16_t>& out) {
  for (;;) {
    size_t used = 0;
    size_t made = 0;
    soxr_process(resampler_, in, length, &used, buffer_.data(), buffer_.size(), &made);
    const size_t at = out.size();
    out.resize(at + made);
    for (size_t i = 0; i < made; ++i) {
      // Rounded to the nearest, halves away from zero.
      const float scaled = std::clamp(buffer_[i] * 32767.0f, -32768.0f, 32767.0f);
      out[at + i] = static_cast<int16_t>(scaled + (scaled < 0 ? -0.5f : 0.5f));
    }
    if (in != nullptr) {
      in += used;
      length -= used;
      if (length == 0 && made < buffer_.size()) return;
    } else if (made == 0) {
      return;
    }
  }
}

// Far more than the resampler's filter holds (some hundreds of input samples).
constexpr uint64_t kZerosToRest = 8192;

// Only a run of zeros at the end of what comes in is looked for: silence comes in whole
// frames, and a frame that ends in sound is passed through as it is.
void SoundResampler::process(std::span<const float> in, std::vector<int16_t>& out) {
  size_t sounding = in.size();
  while (sounding != 0 && in[sounding - 1] == 0.0f) --sounding;
  if (sounding != 0) {
    drain(in.data(), sounding, out);
    zerosTaken_ = 0;
  }
  size_t done = sounding;
  size_t length = in.size() - sounding;  // the zeros
  const auto feed = [&](size_t count) {
    drain(in.data() + done, count, out);
    zerosTaken_ += count;
    done += count;
    length -= count;
  };
  if (length != 0 && zerosTaken_ < kZerosToRest) {
    feed(std::min<size_t>(length, kZerosToRest - zerosTaken_));
  }
  if (periodIn_ != 0 && zerosTaken_ >= kZerosToRest) {
    const uint64_t periods = length / periodIn_;
    out.insert(out.end(), periods * periodOut_, int16_t{0});
    done += periods * periodIn_;
    length -= periods * periodIn_;
  }
  if (length != 0) feed(length);
}

void SoundResampler::flush(std::vector<int16_t>& out) {
  drain(nullptr, 0, out);
}

}  // namespace tamo::c64

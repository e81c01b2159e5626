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
    for (size_t i = 0; i < made; ++i) {
      const float scaled = std::clamp(buffer_[i] * 32767.0f, -32768.0f, 32767.0f);
      out.push_back(static_cast<int16_t>(std::lrint(scaled)));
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

void SoundResampler::process(std::span<const float> in, std::vector<int16_t>& out) {
  size_t done = 0;
  while (done < in.size()) {
    // The next run of samples that are all zero or none is.
    const bool zero = in[done] == 0.0f;
    size_t end = done;
    while (end < in.size() && (in[end] == 0.0f) == zero) ++end;
    size_t length = end - done;  // what is left of the run
    if (!zero) {
      drain(in.data() + done, length, out);
      zerosTaken_ = 0;
      done = end;
      continue;
    }
    const auto feed = [&](size_t count) {
      drain(in.data() + done, count, out);
      zerosTaken_ += count;
      done += count;
      length -= count;
    };
    if (zerosTaken_ < kZerosToRest) {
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
}

void SoundResampler::flush(std::vector<int16_t>& out) {
  drain(nullptr, 0, out);
}

}  // namespace tamo::c64

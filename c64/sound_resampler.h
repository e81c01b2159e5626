#pragma once

// The SID's samples brought to the host's rate with libsoxr's band-limited resampler, as
// 16-bit PCM. Silence costs next to nothing: once the resampler has taken enough zeros to
// hold nothing else, further zeros are not passed through it, their output (zeros too) is
// given at once, a whole number of the ratio's periods at a time so its phase is kept.

#include <cstdint>
#include <span>
#include <vector>

struct soxr;

namespace tamo::c64 {

class SoundResampler {
 public:
  static constexpr uint32_t kHostRate = 48000;

  explicit SoundResampler(double inputRate, uint32_t outputRate = kHostRate);
  ~SoundResampler();
  SoundResampler(const SoundResampler&) = delete;
  SoundResampler& operator=(const SoundResampler&) = delete;

  // Resamples `in` and appends what comes out (the resampler holds back its filter's delay)
  // to `out`, clipped to 16 bits.
  void process(std::span<const float> in, std::vector<int16_t>& out);
  // Everything still held back, at the end of a run.
  void flush(std::vector<int16_t>& out);
  uint32_t outputRate() const { return outputRate_; }

 private:
  void drain(const float* in, size_t length, std::vector<int16_t>& out);
  soxr* resampler_ = nullptr;
  uint32_t outputRate_;
  // Input and output samples of one period of the ratio (0: the input rate is not a whole
  // number, nothing is skipped), and the zeros the resampler has taken in a row.
  uint64_t periodIn_ = 0;
  uint64_t periodOut_ = 0;
  uint64_t zerosTaken_ = 0;
  std::vector<float> buffer_;
};

}  // namespace tamo::c64

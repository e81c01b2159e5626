#include "common/pacer.h"

namespace tamo {
namespace {
constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
}

int64_t Pacer::nanosecondsAhead(uint64_t cycles, int64_t nowNs) {
  if (!started_ || cycles < originCycles_) {
    started_ = true;
    originCycles_ = cycles;
    originNs_ = nowNs;
    return 0;
  }
  // Whole seconds and the rest apart, so that no product overflows in a long run.
  const uint64_t spent = cycles - originCycles_;
  const uint64_t dueNs = spent / cyclesPerSecond_ * kNanosecondsPerSecond +
                         spent % cyclesPerSecond_ * kNanosecondsPerSecond / cyclesPerSecond_;
  const int64_t ahead = originNs_ + static_cast<int64_t>(dueNs) - nowNs;
  if (ahead < -kLagForgottenNs) {
    originCycles_ = cycles;
    originNs_ = nowNs;
    return 0;
  }
  return ahead > 0 ? ahead : 0;
}

}  // namespace tamo

#pragma once

#include <cstdint>

namespace tamo {

// Keeps emulated time in step with host time: the processor cycles spent against a clock in
// nanoseconds. It only computes; the caller waits, taking window events, for as long as it
// says, so the machine's results never depend on the pace.
class Pacer {
 public:
  static constexpr uint64_t kPalCyclesPerSecond = 985'248;
  // Further behind than this (a modal box was up, the host was busy) the pacer starts again
  // from the present instead of running flat out to catch up.
  static constexpr int64_t kLagForgottenNs = 100'000'000;

  explicit Pacer(uint64_t cyclesPerSecond = kPalCyclesPerSecond)
      : cyclesPerSecond_(cyclesPerSecond) {}

  // The next call counts from where it is called (after warp speed, for one).
  void restart() { started_ = false; }

  // How long the host should wait before the machine runs on, having spent `cycles` in all
  // by host time `nowNs`; 0 when the machine is not ahead.
  int64_t nanosecondsAhead(uint64_t cycles, int64_t nowNs);

  uint64_t cyclesPerSecond() const { return cyclesPerSecond_; }

 private:
  uint64_t cyclesPerSecond_;
  bool started_ = false;
  uint64_t originCycles_ = 0;
  int64_t originNs_ = 0;
};

}  // namespace tamo

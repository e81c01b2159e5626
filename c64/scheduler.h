#pragma once

// The hardware model's clock: the cycle count since power-on and the cycle of each chip's
// next event. The machine runs instructions until the earliest event is due, so a chip is
// only looked at when something happens to it.

#include <algorithm>
#include <array>
#include <cstdint>

#include "c64/cia.h"

namespace tamo::c64 {

class Scheduler {
 public:
  // kFrameEnd: the video chip's frame ends. kVic: its next event (a line's raster compare,
  // BA falling, a collision that may raise the interrupt line).
  enum Event : uint8_t { kFrameEnd, kCia1, kCia2, kVic };
  static constexpr int kEvents = 4;

  void reset() {
    now = 0;
    at_.fill(kNever);
    next_ = kNever;
  }
  void set(Event event, uint64_t cycle) {
    at_[event] = cycle;
    next_ = *std::min_element(at_.begin(), at_.end());
  }
  // The run has ended inside an instruction: the machine stops running instructions after
  // it. Only for a run that goes no further; the next set() or reset() undoes it.
  void stopNow() { next_ = 0; }
  uint64_t at(Event event) const { return at_[event]; }
  uint64_t next() const { return next_; }
  bool due() const { return now >= next_; }

  uint64_t now = 0;

 private:
  std::array<uint64_t, kEvents> at_{kNever, kNever, kNever, kNever};
  uint64_t next_ = kNever;
};

}  // namespace tamo::c64

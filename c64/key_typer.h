#pragma once

// Types text into the keyboard matrix the way fingers would: each key is held for a few
// keyboard scans and let go for a few more, so the KERNAL's scan, which runs in the timer
// interrupt, sees every press and every release. A key waits while the KERNAL's keyboard
// buffer is full, so none is lost.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "c64/keyboard_matrix.h"

namespace tamo::c64 {

class KeyTyper {
 public:
  // Interrupts a key is held, and then let go, before the next one.
  static constexpr int kHoldInterrupts = 2;
  static constexpr int kReleaseInterrupts = 2;

  explicit KeyTyper(KeyboardMatrix& matrix) : matrix_(matrix) {}

  // Queues a PETSCII code; false (and nothing queued) when no key gives it.
  bool type(uint8_t petscii);
  // Called each time the processor takes an interrupt request, before its service runs.
  void onInterrupt(bool bufferHasRoom);
  // Lets go of the key being typed and forgets the queue.
  void clear();
  size_t waiting() const { return queue_.size() + (phase_ == Phase::kHolding ? 1 : 0); }

 private:
  enum class Phase : uint8_t { kIdle, kHolding, kReleased };

  KeyboardMatrix& matrix_;
  std::deque<KeyCombination> queue_;
  KeyCombination current_{};
  Phase phase_ = Phase::kIdle;
  int interrupts_ = 0;
};

}  // namespace tamo::c64

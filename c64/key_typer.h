#pragma once

// Types keys into the keyboard matrix the way fingers would: each key is held for a few
// keyboard scans and let go for a few more, so the KERNAL's scan, which runs in the timer
// interrupt, sees every press and every release. A key waits while the KERNAL's keyboard
// buffer is full, so none is lost.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "c64/keyboard_matrix.h"
#include "common/key_map.h"

namespace tamo::c64 {

class KeyTyper {
 public:
  // Interrupts a key is held, and then let go, before the next one.
  static constexpr int kHoldInterrupts = 2;
  static constexpr int kReleaseInterrupts = 2;

  // What the machine has to do itself when a key comes up that is not in the matrix.
  enum class Action : uint8_t { kNone, kRestore, kReset };

  explicit KeyTyper(KeyboardMatrix& matrix) : matrix_(matrix) {}

  // Queues a key of the key map; false (and nothing queued) for a code no key gives.
  bool type(const C64Key& key);
  // Called each time the processor takes an interrupt request, before its service runs.
  Action onInterrupt(bool bufferHasRoom);
  // Lets go of the key being typed and forgets the queue.
  void clear();
  // Lets go of the key being typed; the queue stays (a reset typed in the text).
  void letGo();
  size_t waiting() const { return queue_.size() + (phase_ == Phase::kHolding ? 1 : 0); }

 private:
  enum class Phase : uint8_t { kIdle, kHolding, kReleased };
  struct Typed {
    Action action;
    KeyCombination combination;  // for Action::kNone
  };

  KeyboardMatrix& matrix_;
  std::deque<Typed> queue_;
  KeyCombination current_{};
  Phase phase_ = Phase::kIdle;
  int interrupts_ = 0;
};

}  // namespace tamo::c64

#include "c64/key_typer.h"

namespace tamo::c64 {

bool KeyTyper::type(uint8_t petscii) {
  const auto combination = combinationFor(petscii);
  if (!combination) return false;
  queue_.push_back(*combination);
  return true;
}

void KeyTyper::onInterrupt(bool bufferHasRoom) {
  ++interrupts_;
  switch (phase_) {
    case Phase::kHolding:
      if (interrupts_ < kHoldInterrupts) return;
      matrix_.release(current_);
      phase_ = Phase::kReleased;
      interrupts_ = 0;
      return;
    case Phase::kReleased:
      if (interrupts_ < kReleaseInterrupts) return;
      phase_ = Phase::kIdle;
      [[fallthrough]];
    case Phase::kIdle:
      if (queue_.empty() || !bufferHasRoom) return;
      current_ = queue_.front();
      queue_.pop_front();
      matrix_.press(current_);
      phase_ = Phase::kHolding;
      interrupts_ = 0;
      return;
  }
}

void KeyTyper::clear() {
  if (phase_ == Phase::kHolding) matrix_.release(current_);
  queue_.clear();
  phase_ = Phase::kIdle;
  interrupts_ = 0;
}

}  // namespace tamo::c64

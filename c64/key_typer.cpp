/*
 * Queued keys reach the keyboard matrix at the pace of the processor's interrupts. type() only
 * appends to the queue; onInterrupt() presses, counts interrupts, releases and counts again before
 * the next entry. RESTORE and reset have no matrix key, so they go back to the caller as an
 * action.
 */
#include "c64/key_typer.h"

namespace tamo::c64 {

bool KeyTyper::type(const C64Key& key) {
  switch (key.kind) {
    case C64Key::Kind::kRestore:
      queue_.push_back({Action::kRestore, {}});
      return true;
    case C64Key::Kind::kReset:
      queue_.push_back({Action::kReset, {}});
      return true;
    case C64Key::Kind::kStop:
    case C64Key::Kind::kCode:
      break;
  }
  const auto combination = combinationFor(key.code);
  if (!combination) return false;
  queue_.push_back({Action::kNone, *combination});
  return true;
}

KeyTyper::Action KeyTyper::onInterrupt(bool bufferHasRoom) {
  ++interrupts_;
  switch (phase_) {
    case Phase::kHolding:
      // The counter restarts at each press and release: a key pressed at interrupt 10 is released
      // at 12, and the next goes down at 14.
      if (interrupts_ < kHoldInterrupts) return Action::kNone;
      matrix_.release(current_);
      phase_ = Phase::kReleased;
      interrupts_ = 0;
      return Action::kNone;
    case Phase::kReleased:
      if (interrupts_ < kReleaseInterrupts) return Action::kNone;
      phase_ = Phase::kIdle;
      [[fallthrough]];
    case Phase::kIdle:
      break;
  }
  if (queue_.empty()) return Action::kNone;
  const Typed next = queue_.front();
  if (next.action != Action::kNone) {
    queue_.pop_front();
    // Counts as a key let go, so the key after it waits its turn as well.
    phase_ = Phase::kReleased;
    interrupts_ = 0;
    return next.action;
  }
  if (!bufferHasRoom) return Action::kNone;
  queue_.pop_front();
  current_ = next.combination;
  matrix_.press(current_);
  phase_ = Phase::kHolding;
  interrupts_ = 0;
  return Action::kNone;
}

void KeyTyper::letGo() {
  // Only in this phase does current_ have a hold in the matrix to give back.
  if (phase_ == Phase::kHolding) matrix_.release(current_);
  phase_ = Phase::kIdle;
  interrupts_ = 0;
}

void KeyTyper::clear() {
  letGo();
  queue_.clear();
}

}  // namespace tamo::c64

/*
 * Gives front ends a default clock and wait; the steady clock never runs backwards, so differences
 * between readings stay meaningful.
 */
#include "common/toolkit.h"

#include <chrono>
#include <thread>

namespace tamo {

int64_t Toolkit::hostNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Toolkit::waitForEventsFor(int64_t nanoseconds) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
}

}  // namespace tamo

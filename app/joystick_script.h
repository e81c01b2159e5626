#pragma once

// A scripted joystick for headless runs: `F100:U,F130:U+FIRE,F160:-` holds up from the 100th
// frame end on, up with fire from the 130th, nothing from the 160th.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamo {

class JoystickScript {
 public:
  struct Step {
    uint64_t frame;  // from this frame end on
    uint8_t lines;   // JoystickLine bits held
  };

  // Steps in rising frame order; "" on success, else a message naming the character position
  // (from 1) where the text went wrong.
  std::string parse(std::string_view text);

  // The lines held once `frameEnds` frames have ended.
  uint8_t linesAt(uint64_t frameEnds) const;
  bool empty() const { return steps_.empty(); }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

}  // namespace tamo

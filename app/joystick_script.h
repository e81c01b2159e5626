#pragma once

// Scripted control ports for headless runs. Both kinds of script are steps `F<frame end>:`
// and what the port holds from that frame end on, joined by commas, frames rising.
// A joystick: `F100:U,F130:U+FIRE,F160:-` holds up from the 100th frame end on, up with fire
// from the 130th, nothing from the 160th.
// A pair of paddles: `F100:X40+Y200,F130:X90,F160:-` turns paddle X to 40 and Y to 200 from
// the 100th frame end on, X to 90 (Y unplugged) from the 130th, both unplugged from the 160th.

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

class PaddleScript {
 public:
  // What the pot lines read, 0-255 each; 255 is also a line with no paddle.
  struct Positions {
    uint8_t x = 0xFF;
    uint8_t y = 0xFF;
    bool operator==(const Positions&) const = default;
  };
  struct Step {
    uint64_t frame;  // from this frame end on
    Positions positions;
  };

  // As JoystickScript::parse.
  std::string parse(std::string_view text);

  // The positions once `frameEnds` frames have ended; none plugged in before the first step.
  Positions positionsAt(uint64_t frameEnds) const;
  bool empty() const { return steps_.empty(); }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::vector<Step> steps_;
};

}  // namespace tamo

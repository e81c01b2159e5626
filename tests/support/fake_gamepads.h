#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/gamepads.h"

namespace tamo::test {

// Game controllers as a test plugs them in and out and moves their controls: what the SDL2
// source reports, without a pad at hand.
class FakeGamepads final : public GamepadSource {
 public:
  void plug(int32_t id, uint8_t lines = 0) {
    pads_.push_back(Gamepad{id, "Pad " + std::to_string(id)});
    lines_[id] = lines;
    changed_ = true;
  }
  void unplug(int32_t id) {
    std::erase_if(pads_, [&](const Gamepad& pad) { return pad.id == id; });
    lines_.erase(id);
    changed_ = true;
  }
  // The controls of pad `id` now, through the same mapping as a real pad's.
  void move(int32_t id, const GamepadControls& controls) { lines_[id] = joystickLinesOf(controls); }
  void set(int32_t id, uint8_t lines) { lines_[id] = lines; }

  bool poll() override { return std::exchange(changed_, false); }
  std::vector<Gamepad> pads() const override { return pads_; }
  uint8_t lines(int32_t id) const override {
    const auto found = lines_.find(id);
    return found == lines_.end() ? 0 : found->second;
  }

 private:
  std::vector<Gamepad> pads_;
  std::map<int32_t, uint8_t> lines_;
  bool changed_ = false;
};

}  // namespace tamo::test

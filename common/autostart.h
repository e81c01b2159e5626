#pragma once

#include <cstdint>
#include <string>

namespace tamo {

class MachineModel;
class Toolkit;

// Types the lines that start a program once the machine shows its prompt: BASIC's READY.,
// or the built-in monitor's "> ". Called at every frame end by the front end.
class Autostart {
 public:
  // `atMonitor` empty: at the monitor's prompt, `refusal` is shown instead.
  Autostart(std::string atBasic, std::string atMonitor, std::string refusal)
      : atBasic_(std::move(atBasic)),
        atMonitor_(std::move(atMonitor)),
        refusal_(std::move(refusal)) {}

  // Also called before every pass in debug mode: only a new frame end is looked at. Types
  // into `machine`; messages go to `toolkit`.
  void onFrameEnd(MachineModel& machine, Toolkit& toolkit);
  bool finished() const { return finished_; }

 private:
  std::string atBasic_;
  std::string atMonitor_;
  std::string refusal_;
  uint64_t frames_ = 0;
  uint64_t lastFrameEnd_ = UINT64_MAX;
  bool finished_ = false;
};

}  // namespace tamo

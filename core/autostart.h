#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tamo {

class Machine;

// Types the lines that start a program once the machine shows its prompt: BASIC's READY.,
// or the built-in monitor's "> ". Called at every frame end by the front end.
class Autostart {
 public:
  // `atMonitor` empty: at the monitor's prompt, `refusal` is shown instead.
  Autostart(std::string atBasic, std::string atMonitor, std::string refusal)
      : atBasic_(std::move(atBasic)),
        atMonitor_(std::move(atMonitor)),
        refusal_(std::move(refusal)) {}

  // Also called before every pass in debug mode: only a new frame end is looked at.
  void onFrameEnd(Machine& machine);
  // The same for a front end that types through another machine model.
  void onFrameEnd(Machine& machine, const std::function<void(const std::string&)>& type);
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

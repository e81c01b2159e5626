#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo {

class MachineModel;
class Toolkit;

// A program file put into memory at the prompt instead of loaded from drive 8.
struct HostProgram {
  std::vector<uint8_t> file;  // load address first; empty: none
  bool basic = false;         // goes to the start of BASIC, as LOAD"NAME",8 puts it
};

// Starts a program as a user would once the machine shows its prompt, BASIC's READY. or the
// built-in monitor's "> ": types the lines that load and run it. A program taken from its
// host file (the disk in drive 8 stays) is put into memory as a LOAD puts it, and only the
// start is typed. Called at every frame end by the front end; a prompt that does not come
// within ten seconds of the machine's time is reported and nothing is typed.
class Autostart {
 public:
  static constexpr double kPromptSeconds = 10;
  // The designed machine's frame: 200 lines of 39 cycles at 985,248 cycles a second.
  static constexpr double kDesignedFramesPerSecond = 985'248.0 / 7'800;
  static constexpr const char* kNoPromptMessage =
      "The machine showed no prompt within 10 seconds; the program was not started";

  // `atMonitor` empty: at the monitor's prompt, `refusal` is shown instead. `host`, when it
  // holds a file, goes into memory at the prompt before the lines are typed.
  Autostart(std::string atBasic, std::string atMonitor, std::string refusal,
            double framesPerSecond = kDesignedFramesPerSecond, HostProgram host = {});

  // After a reset: the text screen is blanked, so a READY. left from before the reset is not
  // taken for the prompt of the machine starting again.
  static void forgetScreen(MachineModel& machine);

  // Also called before every pass in debug mode: only a new frame end is looked at. Types
  // into `machine`; messages go to `toolkit`.
  void onFrameEnd(MachineModel& machine, Toolkit& toolkit);
  bool finished() const { return finished_; }
  // Finished without a prompt: the program was not started.
  bool failed() const { return failed_; }

 private:
  void putHostFile(MachineModel& machine) const;

  std::string atBasic_;
  std::string atMonitor_;
  std::string refusal_;
  uint64_t promptFrameLimit_;
  HostProgram host_;
  uint64_t frames_ = 0;
  uint64_t lastFrameEnd_ = UINT64_MAX;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace tamo

#include "app/headless.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/run_setup.h"
#include "app/screenshot.h"
#include "c64/hardware_model.h"
#include "core/autostart.h"
#include "core/cycle_limit.h"
#include "core/file_output.h"
#include "core/machine.h"
#include "core/screen_text.h"
#include "core/toolkit.h"
#include "core/wav_file.h"
#include "cpu/disassembler.h"
#include "video/memory_toolkit.h"

namespace tamo {
namespace {

// The toolkit without a window: messages go to standard error, frames to memory, and the
// typed text goes in one key per frame end (the hardware model takes it all at once and
// types it into the keyboard matrix at the pace of the KERNAL's scan).
class HeadlessToolkit : public MemoryToolkit {
 public:
  HeadlessToolkit(const std::vector<C64Key>& typed, uint64_t typeAt)
      : typed_(typed), typeAt_(typeAt) {}

  void attach(Machine& machine, c64::HardwareModel* model) {
    machine_ = &machine;
    model_ = model;
  }
  // The run's sound, taken at every frame end.
  void recordSound(std::vector<int16_t>* into) { sound_ = into; }
  void startAtPrompt(const drive::AutostartPlan& plan, double framesPerSecond) {
    autostart_.emplace(drive::startAtPrompt(plan, framesPerSecond));
  }
  bool autostartFailed() const { return autostart_ && autostart_->failed(); }

  // Frame ends are counted from 1; the machine counts a frame end after its event pump.
  void pumpEvents() override {
    if (sound_ != nullptr && model_ != nullptr) model_->takeSound(*sound_);
    if (autostart_ && model_ != nullptr) {
      autostart_->onFrameEnd(*machine_,
                             [this](const std::string& text) { model_->typeText(text); });
    } else if (autostart_) {
      autostart_->onFrameEnd(*machine_);
    }
    if (autostartFailed()) machine_->end();  // nothing more would happen
    if (model_ != nullptr) {
      if (next_ == 0 && !typed_.empty() && machine_->frameEnds + 1 >= typeAt_) {
        for (const C64Key& key : typed_) model_->typeKey(key);
        next_ = typed_.size();
      }
      return;
    }
    if (next_ < typed_.size() && machine_->frameEnds + 1 >= typeAt_) {
      machine_->pressKey(typed_[next_++]);
    }
  }
  void messageBox(const std::string& text) override { std::cerr << text << '\n'; }
  // The machine's reports a window would offer to stop at (a BRK): the first few are shown,
  // so a program raising one after another does not flood standard error, and at exit
  // untoldMessages says how many more came.
  bool messageBoxOfferingStop(const std::string& text) override {
    if (shownReports_ < kReportsShown) {
      std::cerr << text << '\n';
      ++shownReports_;
    } else {
      ++untoldMessages_;
    }
    return false;
  }
  std::string untoldMessages() const {
    if (untoldMessages_ == 0) return "";
    return "tamo: " + std::to_string(untoldMessages_) +
           " more message(s) like these were not shown";
  }

  // What was asked for and has not been typed when the run ended: a warning, or empty.
  std::string untypedWarning(bool ranOutOfFrames) const {
    const std::string hint = ranOutOfFrames ? "; more --frames give it time" : "";
    // The hardware model takes the keys all at once and types them at its own pace.
    const size_t left =
        model_ != nullptr && next_ != 0 ? model_->keysWaiting() : typed_.size() - next_;
    if (left != 0) {
      return "tamo: the run ended before --type had typed all its keys (" + std::to_string(left) +
             " of " + std::to_string(typed_.size()) + " left)" + hint;
    }
    if (autostart_ && !autostart_->finished()) {
      return "tamo: the run ended before the machine showed its prompt, so --autostart typed "
             "nothing" +
             hint;
    }
    return "";
  }

 private:
  static constexpr uint64_t kReportsShown = 10;

  std::vector<C64Key> typed_;
  uint64_t typeAt_;
  size_t next_ = 0;
  uint64_t shownReports_ = 0;
  uint64_t untoldMessages_ = 0;
  Machine* machine_ = nullptr;
  std::optional<Autostart> autostart_;
  c64::HardwareModel* model_ = nullptr;
  std::vector<int16_t>* sound_ = nullptr;
};

// The processor's cycles since the start: the bare processor's and the hardware model's
// own counts, the designed machine's lines spent and the line under way.
uint64_t processorCycles(const Machine& machine, const c64::HardwareModel* model) {
  if (model != nullptr) return model->cycle();
  if (machine.bare) return machine.totalCycles;
  return machine.spentCycles + static_cast<uint64_t>(std::max(machine.cycles, 0));
}

// The hardware model counts cycles since power-on and adds the instructions run.
void printState(Machine& machine, c64::HardwareModel* model) {
  if (model == nullptr) {
    std::printf("%s\n", stateText(machine, machine.mem[cell::kRasterLine]).c_str());
    return;
  }
  std::printf("%s\n",
              hardwareStateText(machine, model->vic().rasterLine(), model->cycle()).c_str());
}

// Bare processor mode: plain RAM, no ROM images; the processor starts as after a reset.
void setUpBare(Machine& machine) {
  machine.bare = true;
  machine.processor = Processor::kExact;
  machine.LogicalFlag = 1;
  machine.sp = 0xFF;
}

// The loads and register values of the command line; false with a message on failure.
bool setUpRun(const Options& options, Machine& machine) {
  for (const LoadRequest& request : options.loads) {
    std::string error;
    if (!loadIntoMemory(machine, request, error)) {
      std::cerr << "tamo: " << error << '\n';
      return false;
    }
  }
  if (machine.bare) machine.PC = machine.mem[0xFFFC] | machine.mem[0xFFFD] << 8;
  if (options.registers) applyRegisterValues(machine, *options.registers);
  return true;
}

// The hardware model's screenshot shows its frame at 1:1; the designed machine's as its
// window does.
bool writeOutputs(const Options& options, Machine& machine, const HeadlessToolkit& toolkit,
                  bool oneToOne, const std::vector<int16_t>& sound) {
  bool ok = true;
  auto report = [&](bool written, const std::string& error) {
    if (!written) {
      std::cerr << error << '\n';
      ok = false;
    }
  };
  std::string error;
  if (!options.dumpMemoryTo.empty()) {
    report(writeBytesAtomically(options.dumpMemoryTo, machine.mem.data(), 0x10000, error), error);
  }
  if (!options.screenshotTo.empty()) {
    report(
        writeScreenshotImage(options.screenshotTo, toolkit.display(), toolkit.borderPixel(), error,
                             toolkit.borderLines(), oneToOne ? kScreenHeight : kPictureHeight),
        error);
  }
  if (!options.frameTo.empty()) {
    report(writeFrameImage(options.frameTo, toolkit.display(), error), error);
  }
  if (!options.audioTo.empty()) {
    report(writeWavFile(options.audioTo, sound, c64::SoundResampler::kHostRate, error), error);
  }
  return ok;
}

}  // namespace

int runHeadless(const Options& options, const RomImages& roms, drive::Drive& drive8,
                const std::optional<drive::AutostartPlan>& autostart) {
  if (options.typeDropped != 0) {
    std::cerr << "tamo: " << options.typeDropped
              << " character(s) of the text to type have no C64 key and were dropped\n";
  }
  HeadlessToolkit toolkit(options.typeKeys, options.typeAt);
  std::vector<int16_t> sound;
  // The record holds the whole address space and frame: too big for the stack.
  auto machine = std::make_unique<Machine>(toolkit);
  machine->drive8 = &drive8;
  std::unique_ptr<c64::HardwareModel> model;
  if (options.bare) {
    toolkit.attach(*machine, nullptr);
    setUpBare(*machine);
  } else if (options.machine == MachineModel::kC64) {
    model = std::make_unique<c64::HardwareModel>(*machine);
    toolkit.attach(*machine, model.get());
    if (options.sid) model->setSidModel(*options.sid);
    if (!options.audioTo.empty()) {
      model->setSoundOn(true);
      toolkit.recordSound(&sound);
    }
    if (autostart) toolkit.startAtPrompt(*autostart, c64::kFramesPerSecond);
    model->load(roms);
    machine->skiplevel = 3;
  } else {
    toolkit.attach(*machine, nullptr);
    if (autostart) toolkit.startAtPrompt(*autostart, Autostart::kDesignedFramesPerSecond);
    machine->load(roms);
    machine->start();
    machine->processor = options.processor.value_or(Processor::kTable);
  }
  if (options.skiplevel) machine->setSkipLevel(*options.skiplevel);
  // A picture written at the end, at a test exit too, shows the last frame completed: every
  // frame is drawn and presented, whatever the skip level.
  if (!options.screenshotTo.empty() || !options.frameTo.empty()) machine->setSkipLevel(0);
  machine->setRealTime(options.realTime);
  machine->testExitEnabled = true;
  if (!setUpRun(options, *machine)) return kExitBadInput;

  const uint64_t frameTarget = machine->frameEnds + options.frames;  // options keep it whole
  bool timePassed = true;
  auto run = [&](uint64_t instructionLimit) {
    const uint64_t frames = frameTarget - std::min(frameTarget, machine->frameEnds);
    if (options.bare) {
      machine->runBare(instructionLimit);
    } else if (model) {
      model->runFrames(frames, instructionLimit);
    } else {
      timePassed = machine->runFramesWhileTimePasses(frames, instructionLimit);
    }
    return timePassed && machine->runState == RunState::kRunning &&
           machine->frameEnds < frameTarget;
  };
  bool cycleLimitReached = false;
  if (options.limitCycles == 0) {
    run(options.maxInstructions);
  } else {
    cycleLimitReached = runWithinCycles(
        options.limitCycles, options.maxInstructions, run,
        [&] { return processorCycles(*machine, model.get()); },
        [&] { return machine->instructions; });
  }
  if (const std::string untold = toolkit.untoldMessages(); !untold.empty()) {
    std::cerr << untold << '\n';
  }

  int status = kExitDone;
  if (!timePassed) {
    std::cerr << "tamo: no emulated time passes\n";
    status = kExitInstructionLimit;
  } else if (toolkit.autostartFailed()) {
    status = kExitBadInput;
  } else if (machine->testExitStatus) {
    status = *machine->testExitStatus;
  } else if (machine->runState == RunState::kHalted) {
    status = kExitUnimplementedOpcode;
  } else if (cycleLimitReached) {
    std::cerr << "cycle limit of " << options.limitCycles << " reached\n";
    status = kExitInstructionLimit;
  } else if (machine->runState == RunState::kRunning && options.maxInstructions != 0 &&
             machine->instructions >= options.maxInstructions) {
    std::cerr << "instruction limit of " << options.maxInstructions << " reached\n";
    status = kExitInstructionLimit;
  }

  const bool ranOutOfFrames = status == kExitDone && machine->runState == RunState::kRunning;
  if (const std::string warning = toolkit.untypedWarning(ranOutOfFrames); !warning.empty()) {
    std::cerr << warning << '\n';
  }

  if (options.printScreen) {
    for (int row = 0; row < kTextRows; ++row) std::printf("%s\n", screenRow(*machine, row).c_str());
  }
  if (options.dumpState) {
    printState(*machine, model.get());
  }
  if (options.disassembleCount != 0) {
    const auto count = static_cast<int>(std::min<uint64_t>(options.disassembleCount, 0x10000));
    std::array<uint8_t, kMemorySize> memory = machine->mem;
    if (model) {
      const auto view = model->processorView();
      std::copy(view.begin(), view.end(), memory.begin());
    }
    for (const std::string& line : disassemble(memory, machine->PC, count)) {
      std::printf("%s\n", line.c_str());
    }
  }
  if (model && model->soundOn()) model->takeSound(sound, true);  // the last frame's rest
  if (!writeOutputs(options, *machine, toolkit, model != nullptr, sound) && status == kExitDone) {
    status = kExitOutputFailed;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace tamo

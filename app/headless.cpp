#include "app/headless.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/run_setup.h"
#include "app/screenshot.h"
#include "c64/c64.h"
#include "common/autostart.h"
#include "common/cycle_limit.h"
#include "common/file_input.h"
#include "common/file_output.h"
#include "common/screen_text.h"
#include "common/toolkit.h"
#include "common/wav_file.h"
#include "core/designed_model.h"
#include "core/machine.h"
#include "cpu/disassembler.h"
#include "video/memory_toolkit.h"

namespace tamo {
namespace {

// The toolkit without a window: messages go to standard error, frames to memory, and the
// typed text goes in at frame ends: the designed machine takes one key per frame end, the
// hardware model takes it all at once and types it into the keyboard matrix at the pace of
// the KERNAL's scan.
class HeadlessToolkit : public MemoryToolkit {
 public:
  HeadlessToolkit(const std::vector<C64Key>& typed, uint64_t typeAt,
                  const std::array<JoystickScript, 2>& joysticks,
                  const std::array<PaddleScript, 2>& paddles)
      : typed_(typed), typeAt_(typeAt), joysticks_(joysticks), paddles_(paddles) {}

  void attach(MachineModel& machine) { machine_ = &machine; }
  // The run's sound, taken at every frame end.
  void recordSound(std::vector<int16_t>* into) { sound_ = into; }
  void startAtPrompt(const drive::AutostartPlan& plan, double framesPerSecond) {
    autostart_.emplace(drive::startAtPrompt(plan, framesPerSecond));
  }
  bool autostartFailed() const { return autostart_ && autostart_->failed(); }

  // Frame ends are counted from 1; the machine counts a frame end after its event pump.
  void pumpEvents() override {
    if (sound_ != nullptr) machine_->takeAudio(*sound_);
    if (autostart_) autostart_->onFrameEnd(*machine_, *this);
    if (autostartFailed()) machine_->end();  // nothing more would happen
    holdPorts(machine_->frameEnds() + 1);
    if (next_ < typed_.size() && machine_->frameEnds() + 1 >= typeAt_) {
      if (machine_->queuesTypedKeys()) {
        for (; next_ < typed_.size(); ++next_) machine_->typeKey(typed_[next_]);
      } else {
        machine_->typeKey(typed_[next_++]);
      }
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

  // The joysticks' and paddles' steps as they stand once `frameEnds` frames have ended, so the
  // next frame reads them (0: before the run). Ports without a script keep what they hold.
  void holdPorts(uint64_t frameEnds) {
    if (!joysticks_[0].empty() || !joysticks_[1].empty()) {
      machine_->setJoystickPorts(joysticks_[0].linesAt(frameEnds),
                                 joysticks_[1].linesAt(frameEnds));
    }
    for (int port = 1; port <= 2; ++port) {
      const PaddleScript& script = paddles_[port - 1];
      if (script.empty()) continue;
      const PaddleScript::Positions positions = script.positionsAt(frameEnds);
      machine_->setPaddlePositions(port, positions.x, positions.y);
    }
  }

  // What was asked for and has not been typed when the run ended: a warning, or empty.
  std::string untypedWarning(bool ranOutOfFrames) const {
    const std::string hint = ranOutOfFrames ? "; more --frames give it time" : "";
    // The hardware model takes the keys all at once and types them at its own pace.
    const size_t left = machine_->queuesTypedKeys() && next_ != 0 ? machine_->typedKeysWaiting()
                                                                  : typed_.size() - next_;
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
  std::array<JoystickScript, 2> joysticks_;
  std::array<PaddleScript, 2> paddles_;
  size_t next_ = 0;
  uint64_t shownReports_ = 0;
  uint64_t untoldMessages_ = 0;
  MachineModel* machine_ = nullptr;
  std::optional<Autostart> autostart_;
  std::vector<int16_t>* sound_ = nullptr;
};

// Bare processor mode: plain RAM, no ROM images; the processor starts as after a reset.
void setUpBare(Machine& machine) {
  machine.bare = true;
  machine.processor = Processor::kExact;
  machine.LogicalFlag = 1;
  machine.sp = 0xFF;
}

// The loads and register values of the command line; false with a message on failure.
bool setUpRun(const Options& options, MachineModel& machine, bool bare) {
  for (const LoadRequest& request : options.loads) {
    std::string error;
    if (!loadIntoMemory(machine, request, error)) {
      std::cerr << "tamo: " << error << '\n';
      return false;
    }
  }
  if (bare) {
    const auto memory = machine.memoryDump();
    RegisterValues start;
    start.pc = static_cast<uint16_t>(memory[0xFFFC] | memory[0xFFFD] << 8);
    machine.applyRegisterValues(start);
  }
  if (!options.loadStateFrom.empty()) {
    constexpr uint64_t kLargestSnapshot = 1 << 20;
    const FileRead read = readFileLimited(options.loadStateFrom, kLargestSnapshot);
    if (!read.bytes) {
      std::cerr << "tamo: --load-state: " << read.error << '\n';
      return false;
    }
    std::string error;
    if (!machine.loadState(*read.bytes, error)) {
      std::cerr << "tamo: --load-state: " << options.loadStateFrom << ": " << error << '\n';
      return false;
    }
  }
  if (options.registers) machine.applyRegisterValues(*options.registers);
  return true;
}

bool writeOutputs(const Options& options, MachineModel& machine, const HeadlessToolkit& toolkit,
                  const std::vector<int16_t>& sound) {
  bool ok = true;
  auto report = [&](bool written, const std::string& error) {
    if (!written) {
      std::cerr << error << '\n';
      ok = false;
    }
  };
  std::string error;
  if (!options.saveStateTo.empty()) {
    std::vector<uint8_t> snapshot;
    report(machine.saveState(snapshot, error) &&
               writeBytesAtomically(options.saveStateTo, snapshot.data(), snapshot.size(), error),
           "tamo: --save-state: " + options.saveStateTo + ": " + error);
  }
  if (!options.dumpMemoryTo.empty()) {
    const auto memory = machine.memoryDump();
    report(writeBytesAtomically(options.dumpMemoryTo, memory.data(), memory.size(), error), error);
  }
  // A machine that draws its border itself presents a whole display; the designed machine's
  // picture is shown in the window's border box.
  const std::optional<WholeDisplay>& whole = toolkit.wholeDisplay();
  if (!options.screenshotTo.empty()) {
    report(whole ? writeWholeScreenshotImage(options.screenshotTo, toolkit.display(), error)
                 : writeScreenshotImage(options.screenshotTo, toolkit.display(),
                                        toolkit.borderPixel(), error, toolkit.borderLines()),
           error);
  }
  if (!options.frameTo.empty()) {
    report(whole ? writeWindowImage(options.frameTo, toolkit.display(), whole->windowX,
                                    whole->windowY, whole->windowWidth, whole->windowHeight, error)
                 : writeFrameImage(options.frameTo, toolkit.display(), error),
           error);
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
  HeadlessToolkit toolkit(options.typeKeys, options.typeAt, options.joysticks, options.paddles);
  std::vector<int16_t> sound;
  // The record holds the whole address space and frame: too big for the stack.
  auto record = std::make_unique<Machine>(toolkit);
  std::unique_ptr<MachineModel> machine;
  if (options.machine == MachineKind::kC64 && !options.bare) {
    auto c64 = std::make_unique<c64::C64>(toolkit);
    c64->setCiaModel(options.cia);
    machine = std::move(c64);
  } else {
    machine = std::make_unique<DesignedModel>(*record);
  }
  toolkit.attach(*machine);
  machine->setDrive8(&drive8);
  if (options.sid) machine->setSidModel(*options.sid);
  if (!options.audioTo.empty()) {
    machine->setSoundOn(true);
    toolkit.recordSound(&sound);
  }
  if (options.bare) {
    setUpBare(*record);
  } else {
    if (autostart) toolkit.startAtPrompt(*autostart, machine->framesPerSecond());
    machine->load(roms);
    machine->start();
    record->processor = options.processor.value_or(Processor::kTable);
  }
  if (options.skiplevel) machine->setSkipLevel(*options.skiplevel);
  // A picture written at the end, at a test exit too, shows the last frame completed: every
  // frame is drawn and presented, whatever the skip level.
  if (!options.screenshotTo.empty() || !options.frameTo.empty()) machine->setSkipLevel(0);
  machine->setRealTime(options.realTime);
  machine->enableTestExit();
  if (!setUpRun(options, *machine, options.bare)) return kExitBadInput;
  toolkit.holdPorts(machine->frameEnds());

  const uint64_t frameTarget = machine->frameEnds() + options.frames;
  machine->setUnwatched(true);  // a run nobody watches ends when no time passes
  auto run = [&](uint64_t instructionLimit) {
    machine->runFrames(frameTarget - std::min(frameTarget, machine->frameEnds()), instructionLimit);
    return !machine->timeStoodStill() && machine->outcome() == RunOutcome::kRunning &&
           machine->frameEnds() < frameTarget;
  };
  bool cycleLimitReached = false;
  if (options.limitCycles == 0) {
    run(options.maxInstructions);
  } else {
    cycleLimitReached = runWithinCycles(
        options.limitCycles, options.maxInstructions, run,
        [&] { return machine->processorCycles(); }, [&] { return machine->instructions(); });
  }
  if (const std::string untold = toolkit.untoldMessages(); !untold.empty()) {
    std::cerr << untold << '\n';
  }

  const bool timePassed = !machine->timeStoodStill();
  int status = kExitDone;
  if (!timePassed) {
    std::cerr << "tamo: no emulated time passes\n";
    status = kExitInstructionLimit;
  } else if (toolkit.autostartFailed()) {
    status = kExitBadInput;
  } else if (machine->testExitStatus()) {
    status = *machine->testExitStatus();
  } else if (machine->outcome() == RunOutcome::kHalted) {
    status = kExitUnimplementedOpcode;
  } else if (cycleLimitReached) {
    std::cerr << "cycle limit of " << options.limitCycles << " reached\n";
    status = kExitInstructionLimit;
  } else if (machine->outcome() == RunOutcome::kRunning && options.maxInstructions != 0 &&
             machine->instructions() >= options.maxInstructions) {
    std::cerr << "instruction limit of " << options.maxInstructions << " reached\n";
    status = kExitInstructionLimit;
  }

  const bool ranOutOfFrames = status == kExitDone && machine->outcome() == RunOutcome::kRunning;
  if (const std::string warning = toolkit.untypedWarning(ranOutOfFrames); !warning.empty()) {
    std::cerr << warning << '\n';
  }

  if (options.printScreen) {
    const auto memory = machine->processorView();
    for (int row = 0; row < kTextRows; ++row) {
      std::printf("%s\n", screenRow(memory, machine->screenAddress(), row).c_str());
    }
  }
  if (options.dumpState) std::printf("%s\n", machine->stateLine().c_str());
  if (options.disassembleCount != 0) {
    const auto count = static_cast<int>(std::min<uint64_t>(options.disassembleCount, 0x10000));
    const auto memory = machine->processorView();
    for (const std::string& line : disassemble(memory, machine->programCounter(), count)) {
      std::printf("%s\n", line.c_str());
    }
  }
  if (machine->soundOn()) machine->finishAudio(sound);  // the last frame's rest
  if (!writeOutputs(options, *machine, toolkit, sound) && status == kExitDone) {
    status = kExitOutputFailed;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace tamo

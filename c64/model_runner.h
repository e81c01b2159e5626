#pragma once

// The front ends' choice between the two machine models: the machine as designed, or the
// C64 hardware model beside it on the same record. A switch, asked for from inside the
// event pump (a menu), ends the running loop; the other model then starts from power-on
// with the same ROM images.

#include <memory>
#include <optional>
#include <string>

#include "c64/hardware_model.h"
#include "core/machine.h"
#include "core/machine_model.h"
#include "core/rom_images.h"

namespace tamo::c64 {

class ModelRunner {
 public:
  explicit ModelRunner(Machine& machine) : machine_(machine) {}

  // First stage of start-up: the ROM images go into `model`.
  void load(const RomImages& roms, MachineModel model);
  // Second stage of start-up (the hardware model is powered on by the first already).
  void start();
  // The run: loops until it ends for good, switching models when asked.
  void run();
  // Runs `count` frames of the current model (headless runs and tests).
  void runFrames(uint64_t count, uint64_t instructionLimit = 0);

  // From an event handler while the loop runs: the loop ends and `model` starts afresh.
  void switchTo(MachineModel model);
  // From an event handler: the running model starts afresh from power-on on `roms`.
  void useRoms(const RomImages& roms) {
    roms_ = roms;
    switchTo(model_);
  }
  // The window is closing: no switch follows.
  void close();

  MachineModel model() const { return model_; }
  HardwareModel* hardware() { return model_ == MachineModel::kC64 ? hardware_.get() : nullptr; }

  // Keys for whichever model runs: the designed machine takes them into the KERNAL's
  // buffer, the hardware model types them into the keyboard matrix.
  void pressKey(const C64Key& key);
  size_t typeText(const std::string& text);
  // A host key held down and let go (see HardwareModel::holdKey); the designed machine
  // takes the press as a typed key and has no use for the release.
  void holdKey(uint32_t host, const C64Key& key);
  void releaseKey(uint32_t host);
  void releaseHeldKeys();
  // The reset key of the running model: the designed machine resets its processor, the
  // hardware model its chips and processor.
  void reset();

 private:
  void restart(MachineModel model);

  Machine& machine_;
  RomImages roms_;
  MachineModel model_ = MachineModel::kDesigned;
  std::unique_ptr<HardwareModel> hardware_;
  std::optional<MachineModel> switchTo_;
  bool closed_ = false;
};

}  // namespace tamo::c64

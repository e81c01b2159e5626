#pragma once

// The window's choice between the two machine models. Both sit behind MachineModel; the
// window drives whichever runs through it. A switch, asked for from inside the event pump
// (a menu), ends the running loop; the other model then starts from power-on with the same
// ROM images and the window's settings (frameskip level, pace, drive 8), which belong to the
// window and outlive every switch.

#include <memory>
#include <optional>

#include "c64/c64.h"
#include "common/machine_model.h"
#include "common/rom_images.h"
#include "core/designed_model.h"
#include "core/machine.h"

namespace tamo {

class ModelSwitch {
 public:
  explicit ModelSwitch(Machine& machine) : designed_(machine) {}

  // Start-up: the ROM images go into `kind`, which is switched on.
  void load(const RomImages& roms, MachineKind kind);
  // Second stage, before the run: the model's own, then the window's settings.
  void start();
  // The run: loops until it ends for good, switching models when asked.
  void run();
  // Runs `count` frames of the current model (tests).
  void runFrames(uint64_t count, uint64_t instructionLimit = 0) {
    current().runFrames(count, instructionLimit);
  }

  // From an event handler while the loop runs: the loop ends and `kind` starts afresh.
  void switchTo(MachineKind kind);
  // From an event handler: the running model starts afresh from power-on on `roms`.
  void useRoms(const RomImages& roms) {
    roms_ = roms;
    switchTo(kind());
  }
  // The window is closing: no switch follows.
  void close();

  MachineModel& current() { return *current_; }
  MachineKind kind() const { return current_->kind(); }
  c64::C64* hardware() { return kind() == MachineKind::kC64 ? hardware_.get() : nullptr; }

  // The window's settings, given to every model that runs.
  void setSkipLevel(uint8_t level);
  std::optional<uint8_t> skipLevel() const { return skipLevel_; }
  void setRealTime(bool on);
  void setDrive8(drive::DriveService* drive);
  // The CIAs of the hardware model, now and whenever it starts again.
  void setCiaModel(c64::Cia::Model model);
  c64::Cia::Model ciaModel() const { return ciaModel_; }

 private:
  void applySettings();

  DesignedModel designed_;
  std::unique_ptr<c64::C64> hardware_;
  MachineModel* current_ = &designed_;
  RomImages roms_;
  std::optional<MachineKind> switchTo_;
  bool closed_ = false;
  std::optional<uint8_t> skipLevel_;
  bool realTime_ = false;
  drive::DriveService* drive8_ = nullptr;
  c64::Cia::Model ciaModel_ = c64::Cia::Model::k6526;
};

}  // namespace tamo

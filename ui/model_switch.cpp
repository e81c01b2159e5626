/*
 * Drives the model current_ points to and replaces it only between runs. switchTo() and close()
 * just set a flag and end the loop; run() acts on the flag once cpuloop() has returned, so a model
 * is not reloaded from inside its own event handler.
 */
#include "ui/model_switch.h"

#include "common/toolkit.h"

namespace tamo {

void ModelSwitch::load(const RomImages& roms, MachineKind kind) {
  roms_ = roms;
  if (kind == MachineKind::kC64) {
    // Made on first use, then kept and loaded again at later switches.
    if (!hardware_) hardware_ = std::make_unique<c64::C64>(designed_.machine().toolkit());
    hardware_->setCiaModel(ciaModel_);
    current_ = hardware_.get();
  } else {
    current_ = &designed_;
  }
  current_->load(roms_);
}

void ModelSwitch::start() {
  current_->start();
  applySettings();
}

void ModelSwitch::applySettings() {
  // While no level has been set, the model keeps its own.
  if (skipLevel_) current_->setSkipLevel(*skipLevel_);
  current_->setRealTime(realTime_);
  current_->setDrive8(drive8_);
}

void ModelSwitch::setSkipLevel(uint8_t level) {
  skipLevel_ = level;
  current_->setSkipLevel(level);
}

void ModelSwitch::setRealTime(bool on) {
  realTime_ = on;
  current_->setRealTime(on);
}

void ModelSwitch::setDrive8(drive::DriveService* drive) {
  drive8_ = drive;
  current_->setDrive8(drive);
}

void ModelSwitch::setCiaModel(c64::Cia::Model model) {
  ciaModel_ = model;
  if (hardware_) hardware_->setCiaModel(model);
}

void ModelSwitch::run() {
  for (;;) {
    current_->cpuloop();
    // Closing wins over a pending switch. The request is cleared below, or the next end would
    // count as another switch.
    if (closed_ || !switchTo_) return;
    const MachineKind next = *switchTo_;
    switchTo_.reset();
    load(roms_, next);
    start();
  }
}

void ModelSwitch::switchTo(MachineKind kind) {
  switchTo_ = kind;
  current_->end();
}

void ModelSwitch::close() {
  closed_ = true;
  current_->end();
}

}  // namespace tamo

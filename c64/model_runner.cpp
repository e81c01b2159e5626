/*
 * Passes start-up, running and key input to whichever of the two machine models is current, and
 * changes models between runs of their loops. A switch asked for by an event handler is only noted
 * and the loop told to end; run() then restarts the machine with the noted model. The calls for
 * the hardware model rely on load() having created it when it made that model current.
 */
#include "c64/model_runner.h"

namespace tamo::c64 {

void ModelRunner::load(const RomImages& roms, MachineModel model) {
  roms_ = roms;
  model_ = model;
  if (model == MachineModel::kC64) {
    // Created on first use and kept through later switches; loading it again starts it afresh.
    if (!hardware_) hardware_ = std::make_unique<HardwareModel>(machine_);
    hardware_->setCiaModel(ciaModel_);
    hardware_->load(roms_);
  } else {
    machine_.load(roms_);
  }
}

void ModelRunner::restart(MachineModel model) {
  // The user's frameskip level outlives the switch; the designed start-up would reset it.
  const uint8_t skiplevel = machine_.skiplevel;
  machine_.runState = RunState::kRunning;
  if (model == MachineModel::kDesigned) {
    // The record as the designed start-up finds it: what the other model left goes.
    machine_.Accumulator = machine_.Xreg = machine_.Yreg = 0;
    machine_.Nflag = machine_.Vflag = machine_.Bflag = machine_.Dflag = machine_.Iflag = 0;
    machine_.Zflag = machine_.Cflag = 0;
    machine_.cycles = 0;
    machine_.yposs = 0;
    machine_.datlin = 0;
    machine_.pendingKeys.clear();
  }
  // Comes after the clearing above, so the designed start-up does not meet leftover registers,
  // clock or keys, and before start(), which needs the ROM images in place.
  load(roms_, model);
  if (model == MachineModel::kDesigned) machine_.start();
  machine_.skiplevel = skiplevel;
  machine_.frameskip = 0;
}

void ModelRunner::setCiaModel(Cia::Model model) {
  // Remembered even when there is no hardware model yet; load() hands it over before the ROM
  // images go in.
  ciaModel_ = model;
  if (hardware_) hardware_->setCiaModel(model);
}

void ModelRunner::start() {
  if (model_ == MachineModel::kDesigned) machine_.start();
}

void ModelRunner::run() {
  for (;;) {
    if (model_ == MachineModel::kC64) {
      hardware_->cpuloop();
    } else {
      machine_.cpuloop();
    }
    // Closing wins over a switch still waiting, and a loop that ended with neither ends the run.
    if (closed_ || !switchTo_) return;
    const MachineModel next = *switchTo_;
    // Taken out before the restart, so one request restarts once and a new one can be noted later.
    switchTo_.reset();
    restart(next);
  }
}

// Does not act on a noted switch: that waits until run() next sees its loop return.
void ModelRunner::runFrames(uint64_t count, uint64_t instructionLimit) {
  if (model_ == MachineModel::kC64) {
    hardware_->runFrames(count, instructionLimit);
  } else {
    machine_.runFrames(count, instructionLimit);
  }
}

void ModelRunner::switchTo(MachineModel model) {
  // The restart cannot happen here, as the caller is still inside the running model's loop. A
  // second request before that loop ends replaces the first.
  switchTo_ = model;
  machine_.end();
}

void ModelRunner::close() {
  closed_ = true;
  machine_.end();
}

void ModelRunner::pressKey(const C64Key& key) {
  if (model_ == MachineModel::kC64) {
    hardware_->typeKey(key);
  } else {
    machine_.pressKey(key);
  }
}

size_t ModelRunner::typeText(const std::string& text) {
  return model_ == MachineModel::kC64 ? hardware_->typeText(text) : machine_.typeText(text);
}

void ModelRunner::holdKey(uint32_t host, const C64Key& key) {
  if (model_ == MachineModel::kC64) {
    hardware_->holdKey(host, key);
  } else {
    machine_.pressKey(key);
  }
}

void ModelRunner::releaseKey(uint32_t host) {
  if (model_ == MachineModel::kC64) hardware_->releaseKey(host);
}

void ModelRunner::reset() {
  if (model_ == MachineModel::kC64) {
    hardware_->reset();
  } else {
    machine_.pressKey({C64Key::Kind::kReset, kResetKey});
  }
}

void ModelRunner::releaseHeldKeys() {
  if (model_ == MachineModel::kC64) hardware_->releaseHeldKeys();
}

}  // namespace tamo::c64

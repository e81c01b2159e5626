#pragma once

// The machine as designed behind the front ends' one face: the record and its run loop, with
// what only this machine has (the table processor, bare processor mode) kept inside.

#include <algorithm>

#include "common/autostart.h"
#include "common/machine_model.h"
#include "core/machine.h"

namespace tamo {

class DesignedModel final : public MachineModel {
 public:
  explicit DesignedModel(Machine& machine) : machine_(machine) {}

  Machine& machine() { return machine_; }

  MachineKind kind() const override { return MachineKind::kDesigned; }
  void load(const RomImages& roms) override;
  void start() override { machine_.start(); }
  void cpuloop() override { machine_.cpuloop(); }
  void runFrames(uint64_t count, uint64_t instructionLimit = 0) override;
  void end() override { machine_.end(); }
  RunOutcome outcome() const override;
  void setUnwatched(bool on) override { unwatched_ = on; }
  bool timeStoodStill() const override { return timeStoodStill_; }
  uint64_t frameEnds() const override { return machine_.frameEnds; }
  uint64_t instructions() const override { return machine_.instructions; }
  // The bare processor's own count; otherwise the lines spent and the line under way.
  uint64_t processorCycles() const override {
    if (machine_.bare) return machine_.totalCycles;
    return machine_.spentCycles + static_cast<uint64_t>(std::max(machine_.cycles, 0));
  }
  double framesPerSecond() const override { return Autostart::kDesignedFramesPerSecond; }
  void enableTestExit() override { machine_.testExitEnabled = true; }
  std::optional<uint8_t> testExitStatus() const override { return machine_.testExitStatus; }

  void setSkipLevel(uint8_t level) override { machine_.setSkipLevel(level); }
  void setRealTime(bool on) override { machine_.setRealTime(on); }
  void setDrive8(drive::DriveService* drive) override { machine_.drive8 = drive; }

  // The designed machine takes a press as a typed key; of the releases only RUN/STOP's
  // matters: RESTORE while RUN/STOP is still down must find the STOP test held.
  void holdKey(uint32_t host, const C64Key& key) override {
    if (key.kind == C64Key::Kind::kRestore && stopHost_) {
      machine_.pressKey({C64Key::Kind::kStop, kStopCode});
    }
    if (key.kind == C64Key::Kind::kStop) stopHost_ = host;
    machine_.pressKey(key);
  }
  void releaseKey(uint32_t host) override {
    if (stopHost_ == host) stopHost_.reset();
  }
  void releaseHeldKeys() override { stopHost_.reset(); }
  bool typeKey(const C64Key& key) override {
    machine_.pressKey(key);
    return true;
  }
  bool queuesTypedKeys() const override { return false; }
  size_t typeText(const std::string& text) override { return machine_.typeText(text); }
  void reset() override { machine_.pressKey({C64Key::Kind::kReset, kResetKey}); }

  std::string stateLine() override;
  DebuggerView debuggerView() override;
  void applyRegisterValues(const RegisterValues& values) override;
  std::array<uint8_t, 0x10000> memoryDump() const override;
  std::array<uint8_t, 0x10000> processorView() const override { return memoryDump(); }
  void loadBytes(uint16_t address, std::span<const uint8_t> bytes) override;
  uint16_t programCounter() const override { return static_cast<uint16_t>(machine_.PC); }
  uint16_t screenAddress() const override {
    return static_cast<uint16_t>(machine_.mem[cell::kScreenPage] << 8);
  }

 private:
  Machine& machine_;
  std::optional<uint32_t> stopHost_;  // the host key holding RUN/STOP down
  bool unwatched_ = false;
  bool timeStoodStill_ = false;
};

}  // namespace tamo

/*
 * Drives machine_ and reports on it. load resets the processor state and hands over the ROMs,
 * runFrames chooses one of three ways to run, and outcome translates the run state left behind.
 * The status register exists both as separate flags and as the packed cpustat byte, so the methods
 * that report it pack the flags first.
 */
#include "core/designed_model.h"

#include <algorithm>
#include <cstdio>

namespace tamo {

// Also a new start after the other model ran: the record as the start-up finds it at first.
void DesignedModel::load(const RomImages& roms) {
  Machine& m = machine_;
  m.runState = RunState::kRunning;
  m.Accumulator = m.Xreg = m.Yreg = 0;
  m.Nflag = m.Vflag = m.Bflag = m.Dflag = m.Iflag = m.Zflag = m.Cflag = 0;
  m.cycles = 0;
  m.yposs = 0;
  m.datlin = 0;
  m.frameskip = 0;
  m.pendingKeys.clear();
  m.load(roms);
}

void DesignedModel::runFrames(uint64_t count, uint64_t instructionLimit) {
  // A bare machine is bounded by the instruction limit alone; count is not used.
  if (machine_.bare) {
    machine_.runBare(instructionLimit);
  } else if (unwatched_) {
    // Only this way of running updates timeStoodStill_; the other two leave its earlier value.
    timeStoodStill_ = !machine_.runFramesWhileTimePasses(count, instructionLimit);
  } else {
    machine_.runFrames(count, instructionLimit);
  }
}

RunOutcome DesignedModel::outcome() const {
  switch (machine_.runState) {
    case RunState::kRunning:
      return RunOutcome::kRunning;
    case RunState::kEnded:
      return RunOutcome::kEnded;
    case RunState::kHalted:
      break;
  }
  return RunOutcome::kHalted;
}

// An absent value leaves the machine's own in place, so a caller can change a single register.
void DesignedModel::applyRegisterValues(const RegisterValues& values) {
  Machine& m = machine_;
  if (values.pc) m.PC = *values.pc;
  if (values.a) m.Accumulator = *values.a;
  if (values.x) m.Xreg = *values.x;
  if (values.y) m.Yreg = *values.y;
  if (values.sp) m.sp = *values.sp;
  if (values.p) m.unpackstatus(*values.p);
  if (values.line) m.mem[cell::kRasterLine] = *values.line;
  if (values.frames) m.frameEnds = *values.frames;
  if (values.cycles) {
    if (m.bare) {
      m.totalCycles = *values.cycles;
    } else {
      // Room for the instructions before the line ends.
      m.cycles = static_cast<int32_t>(std::min<uint64_t>(*values.cycles, INT32_MAX - 0xFFFF));
    }
  }
}

// In bare mode CYCLES counts every cycle since the start; otherwise those of the current line.
std::string DesignedModel::stateLine() {
  Machine& m = machine_;
  // Without this, P would show the byte from the last packing, not the current flags.
  m.packstatus();
  const unsigned long long cycles =
      m.bare ? m.totalCycles : static_cast<unsigned long long>(m.cycles);
  char text[128];
  std::snprintf(text, sizeof text,
                "PC=%04X A=%02X X=%02X Y=%02X SP=%02X P=%02X CYCLES=%llu LINE=%d FRAMES=%llu",
                static_cast<unsigned>(m.PC), m.Accumulator, m.Xreg, m.Yreg, m.sp, m.cpustat, cycles,
                m.mem[cell::kRasterLine], static_cast<unsigned long long>(m.frameEnds));
  return text;
}

DebuggerView DesignedModel::debuggerView() {
  Machine& m = machine_;
  m.packstatus();
  return {m.Accumulator,
          m.Xreg,
          m.Yreg,
          m.sp,
          m.Nflag,
          m.Zflag,
          m.Cflag,
          m.Iflag,
          m.Dflag,
          m.Vflag,
          m.Bflag,
          m.cpustat,
          m.PC,
          m.mem[cell::kRasterLine],
          std::span<const uint8_t>(m.mem)};
}

std::array<uint8_t, 0x10000> DesignedModel::memoryDump() const {
  std::array<uint8_t, 0x10000> dump;
  std::copy_n(machine_.mem.begin(), dump.size(), dump.begin());
  return dump;
}

void DesignedModel::loadBytes(uint16_t address, std::span<const uint8_t> bytes) {
  // Bytes past the top of memory are dropped, not wrapped to 0: 32 bytes at 0xFFF0 store only the
  // first 16.
  const size_t count = std::min<size_t>(bytes.size(), 0x10000 - size_t{address});
  std::copy_n(bytes.begin(), count, machine_.mem.begin() + address);
}

}  // namespace tamo

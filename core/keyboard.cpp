#include "core/machine.h"

namespace tamo {
namespace {

constexpr uint8_t kDefaultBufferSize = 10;
constexpr uint16_t kBackspace = 8;
constexpr uint16_t kDelete = 20;
// The stock KERNAL's STOP test: $91 holds the keyboard row of RUN/STOP, $7F while it is
// down. Its keyboard scan, which sets $91, runs in an interrupt the machine never raises.
constexpr uint8_t kStopHeld = 0x7F;
constexpr uint8_t kNoKeyHeld = 0xFF;
constexpr uint8_t kStopColumnDown = 0x7F;
constexpr uint8_t kStopHoldFrames = 12;
constexpr uint8_t kBreakBit = 0x10;
constexpr uint8_t kNmiMarked = 0x80;

// Host codes the emulated keyboard gives differently: an unshifted letter is a capital
// there, and its delete code is 20.
uint16_t translateKey(uint16_t code) {
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code == kBackspace) return kDelete;
  return code;
}

}  // namespace

void Machine::keyPress(uint16_t code) {
  if (code == kResetKey) {
    sp = 0xFF;
    Nflag = Vflag = Iflag = Bflag = Dflag = Cflag = Zflag = 0;
    cpustat = 0;
    Yreg = Xreg = Accumulator = 0;
    PC = cell::kReset;
    if (runState == RunState::kHalted) {
      // The halted run is over: keys left waiting for it are not typed into the new one.
      runState = RunState::kRunning;
      pendingKeys.clear();
    }
  } else if (runState == RunState::kHalted) {
    return;  // a stopped processor takes no keys; they would all arrive after the reset
  }
  pendingKeys.push_back(translateKey(code));
  feedKeyboardBuffer();
}

size_t Machine::typeText(const std::string& text) {
  const TypedKeys typed = keysOfText(text, TextSource::kPaste);
  for (const C64Key& key : typed.keys) pressKey(key);
  return typed.dropped;
}

void Machine::pressKey(const C64Key& key) {
  switch (key.kind) {
    case C64Key::Kind::kReset:
      keyPress(kResetKey);
      return;
    case C64Key::Kind::kRestore:
      if (runState != RunState::kRunning) return;
      // With RUN/STOP held the ROM's NMI code finds it held and makes the warm start: its
      // key scan reads the STOP column as pressed and leaves the STOP test alone.
      if (stopHeldFrames != 0) {
        if (!columnsBeforeRestore_) columnsBeforeRestore_ = mem[cell::kKeyboardColumns];
        mem[cell::kKeyboardColumns] = kStopColumnDown;
        mem[cell::kStopKeyRow] = kStopHeld;
        stopShown_ = false;  // held on until the NMI code has seen it
      }
      nmi();
      return;
    case C64Key::Kind::kStop:
      stopHeldFrames = kStopHoldFrames;
      stopShown_ = false;  // held until this press's code has been taken
      break;
    case C64Key::Kind::kCode:
      break;
  }
  if (runState == RunState::kHalted) return;  // as keyPress: a stopped processor takes none
  pendingKeys.push_back(key.code);
  feedKeyboardBuffer();
}

// Both enter the ROM's code through $0318: the machine marks the NMI for it, as the hardware
// model's code finds only NMIs there.
void Machine::nmi() {
  mem[cell::kNmiMark] = kNmiMarked;
  packstatus();
  push(static_cast<uint8_t>(PC >> 8 & 0xFF));
  push(static_cast<uint8_t>(PC & 0xFF));
  push(cpustat & ~kBreakBit);  // an interrupt, not BRK
  Iflag = 1;
  PC = mem[cell::kNmiVector] | mem[cell::kNmiVector + 1] << 8;
}

// The KERNAL takes keys from $0277 on, $C6 of them, and moves the rest down as it takes one,
// with interrupts off; keys wait meanwhile, as they wait for the keyboard interrupt on the
// real machine, so a key never lands in the middle of that move.
void Machine::feedKeyboardBuffer() {
  if (Iflag != 0) return;
  uint8_t size = mem[cell::kKeyBufferSize];
  if (size == 0 || size > kDefaultBufferSize) size = kDefaultBufferSize;
  while (!pendingKeys.empty() && mem[cell::kKeyCount] < size) {
    mem[cell::kKeyBuffer + mem[cell::kKeyCount]] = static_cast<uint8_t>(pendingKeys.front());
    ++mem[cell::kKeyCount];
    pendingKeys.pop_front();
  }
}

int16_t Machine::doKey(int16_t, int16_t, int16_t) {
  return 0;
}

}  // namespace tamo

namespace tamo {

// At a frame end while RUN/STOP is held. The frame interrupt enters the stock ROM's NMI
// code, whose STOP test would make the warm start, so the row shows no key during it and
// shows RUN/STOP again once it has returned, for BASIC's STOP test between statements.
void Machine::holdStopKeyAtFrameEnd(bool interruptRaised, uint8_t interruptedStack) {
  // Shown and its code taken (BASIC's STOP test empties the buffer): let go at once.
  if ((stopShown_ && stopKeyTaken_) || --stopHeldFrames == 0) {
    releaseStopKey();
    return;
  }
  mem[cell::kStopKeyRow] = kNoKeyHeld;
  if (interruptRaised) {
    stopAwaitsReturn_ = true;
    stopAwaitsStack_ = interruptedStack;
  } else {
    mem[cell::kStopKeyRow] = kStopHeld;
    stopShown_ = true;
  }
}

// Returned once the stack is no deeper than where the frame interrupt found it.
void Machine::holdStopKeyBetweenLines() {
  const auto depth = static_cast<uint8_t>(stopAwaitsStack_ - sp);
  if (depth != 0 && depth < 0x80) return;
  stopAwaitsReturn_ = false;
  mem[cell::kStopKeyRow] = kStopHeld;
  stopShown_ = true;
}

void Machine::releaseStopKey() {
  stopHeldFrames = 0;
  stopAwaitsReturn_ = false;
  stopShown_ = false;
  if (mem[cell::kStopKeyRow] == kStopHeld) mem[cell::kStopKeyRow] = kNoKeyHeld;
  if (columnsBeforeRestore_) {
    mem[cell::kKeyboardColumns] = *columnsBeforeRestore_;
    columnsBeforeRestore_.reset();
  }
}

}  // namespace tamo

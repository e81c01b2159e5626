#include "core/machine.h"

namespace tamo {
namespace {

constexpr uint8_t kDefaultBufferSize = 10;
constexpr uint16_t kBackspace = 8;
constexpr uint16_t kDelete = 20;
constexpr uint16_t kReturn = 13;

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

void Machine::typeText(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') {
      if (c == '\n' && i > 0 && text[i - 1] == '\r') continue;  // CR LF is one Return
      keyPress(kReturn);
    } else if (c < 0x80) {
      keyPress(c);
    }
  }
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

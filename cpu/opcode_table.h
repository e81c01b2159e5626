#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tamo {

class Machine;

enum class AddressingMode : uint8_t {
  kImplied,
  kAccumulator,
  kImmediate,
  kZeroPage,
  kZeroPageX,
  kZeroPageY,
  kAbsolute,
  kAbsoluteX,
  kAbsoluteY,
  kIndexedIndirect,  // (zp,X)
  kIndirectIndexed,  // (zp),Y
  kRelative,
  kIndirect,  // (abs)
};

// Executes the instruction whose opcode is at `pc`; returns the address of the next one.
using Handler = int32_t (*)(Machine&, int32_t pc);

// One opcode the processor executes. `cycles` is the count added to the line timing (a
// branch adds it only when taken).
struct OpcodeInfo {
  uint8_t opcode;
  const char* mnemonic;
  AddressingMode mode;
  uint8_t bytes;
  uint8_t cycles;
  Handler handler;
};

// The dispatch order: an opcode's position (1-based) in this list decides what may still
// run in the same pass after it. Positions 1-115 are the machine's original table; 116-151
// are the documented opcodes it lacked.
std::span<const OpcodeInfo> opcodeList();
constexpr uint8_t kOriginalTableSize = 115;

// What the run loop needs of an opcode: its position (0 when it has no handler) and handler.
struct DispatchEntry {
  uint8_t position;
  Handler handler;
};
extern const std::array<DispatchEntry, 256> kDispatch;

// The opcode's entry, or nullptr when the processor has no handler for it.
const OpcodeInfo* opcodeInfo(uint8_t opcode);

}  // namespace tamo

#pragma once

// The two memories the exact processor runs on in the designed machine.

#include <cstdint>

#include "common/kernal_files.h"
#include "core/machine.h"

namespace tamo {

// The machine's flat memory: the ROM areas keep their images, and a jump onto the KERNAL's
// LOAD or SAVE code goes to drive 8, as for the table processor.
struct FlatMemory {
  Machine* machine;
  uint8_t read(uint16_t address) const { return machine->mem[address]; }
  void write(uint16_t address, uint8_t value) { machine->store(address, value); }
  // A jam halts the machine with its report.
  void onJam(uint8_t opcode, uint16_t pc) { machine->haltOnJam(opcode, pc); }
  // The registers the service works on are `state`'s: the record, or a pass's local copy.
  template <typename State>
  uint16_t indirectJump(State& state, uint16_t target, uint16_t opcodeAt) {
    if (kernal::isFileEntry(target)) [[unlikely]]
      return static_cast<uint16_t>(state.serveKernalEntry(target, opcodeAt));
    return target;
  }
};

// Bare processor mode: 64 KB of plain RAM that takes every store.
struct BareMemory {
  Machine* machine;
  uint8_t read(uint16_t address) const { return machine->mem[address]; }
  void write(uint16_t address, uint8_t value) {
    machine->mem[address] = value;
    if (address == cell::kTestExit) [[unlikely]]
      machine->testExit(value);
  }
  void onJam(uint8_t opcode, uint16_t pc) { machine->haltOnJam(opcode, pc); }
};

}  // namespace tamo

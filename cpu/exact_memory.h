#pragma once

// The two memories the exact processor runs on in the designed machine.

#include <cstdint>

#include "core/machine.h"

namespace tamo {

// The machine's flat memory: the ROM areas keep their images, as for the table processor.
struct FlatMemory {
  Machine* machine;
  uint8_t read(uint16_t address) const { return machine->mem[address]; }
  void write(uint16_t address, uint8_t value) { machine->store(address, value); }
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
};

}  // namespace tamo

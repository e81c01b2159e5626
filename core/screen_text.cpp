/*
 * Shows a screen row by handing the shared reader all 64 KB and the screen address, page byte
 * times 256.
 */
#include "core/screen_text.h"

#include "core/machine.h"

namespace tamo {

std::string screenRow(const Machine& machine, int row) {
  return screenRow(std::span<const uint8_t, 0x10000>(machine.mem.data(), 0x10000),
                   static_cast<uint16_t>(machine.mem[cell::kScreenPage] << 8), row);
}

}  // namespace tamo

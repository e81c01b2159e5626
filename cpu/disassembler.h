#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamo {

// One instruction as the disassembly shows it: "FCE2 LDX #$FF". A byte without a handler
// shows as "FCE2 .BYTE $02".
std::string disassembleOne(std::span<const uint8_t> memory, uint32_t address, uint32_t& next);

// `count` instructions in a row from `address`; addresses wrap at $FFFF.
std::vector<std::string> disassemble(std::span<const uint8_t> memory, uint32_t address, int count);

}  // namespace tamo

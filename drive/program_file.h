#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tamo::drive {

constexpr uint16_t kBasicStart = 0x0801;

// What a program file says about how it starts.
struct ProgramStart {
  uint16_t loadAddress = 0;
  bool basic = false;  // loads at the start of BASIC text
  // The address of a SYS in the first BASIC line ("10 SYS2061"), when there is one.
  std::optional<uint16_t> sysAddress;
};

// Reads the load address and first BASIC line of a program file (load address first).
// Returns nothing for a file shorter than its load address.
std::optional<ProgramStart> inspectProgram(std::span<const uint8_t> file);

}  // namespace tamo::drive

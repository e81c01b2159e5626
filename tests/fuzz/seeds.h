#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamo::fuzz {

struct Seed {
  std::string_view target;  // a name in kTargets
  std::string name;
  std::vector<uint8_t> bytes;  // in the target's input layout
};

// Starting inputs: the built-in ROM set booting and taking a command, small programs that
// reach the stack, interrupt and addressing edge cases, ROM folders, command lines, disk
// images, program files and host names, and typed text.
std::vector<Seed> makeSeeds();

}  // namespace tamo::fuzz

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo::fuzz {

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;  // in the fuzz target's input layout
};

// Starting inputs: the built-in ROM set booting and taking a command, small programs that
// reach the stack, interrupt and addressing edge cases, ROM folders and command lines.
std::vector<Seed> makeSeeds();

}  // namespace tamo::fuzz

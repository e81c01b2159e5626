#pragma once

#include <cstdint>
#include <string>

namespace tamo {

class Machine;

constexpr int kTextColumns = 40;
constexpr int kTextRows = 25;

// A screen code as a printable character: 0 '@', 1-26 'A'-'Z', 27-31 '[' '\' ']' '^' '_',
// 32-63 as in ASCII, 64-127 '.', and 128-255 as the code less 128.
char screenCodeChar(uint8_t code);

// Row `row` (0-24) of the text screen at page mem[$0288] x 256, 40 characters.
std::string screenRow(const Machine& machine, int row);

}  // namespace tamo

#pragma once

// The text screen as characters: 40 x 25 screen codes from a screen address.

#include <cstdint>
#include <span>
#include <string>

namespace tamo {

constexpr int kTextColumns = 40;
constexpr int kTextRows = 25;

// A screen code as a printable character: letters, digits and signs; others as '.'.
char screenCodeChar(uint8_t code);

// Row `row` of the screen at `screen` in a 64 KB memory.
std::string screenRow(std::span<const uint8_t, 0x10000> memory, uint16_t screen, int row);

}  // namespace tamo

/*
 * Turns screen codes in memory into printable characters, a row at a time.
 */
#include "common/screen_text.h"

namespace tamo {

char screenCodeChar(uint8_t code) {
  // Drops the top bit: 0x81 gives 'A', as 0x01 does.
  code &= 0x7F;
  if (code == 0) return '@';
  if (code <= 26) return static_cast<char>('A' + code - 1);
  if (code <= 31) return "[\\]^_"[code - 27];
  if (code <= 63) return static_cast<char>(code);
  return '.';
}

std::string screenRow(std::span<const uint8_t, 0x10000> memory, uint16_t screen, int row) {
  const uint32_t base = screen + static_cast<uint32_t>(row * kTextColumns);
  std::string text(kTextColumns, ' ');
  for (int column = 0; column < kTextColumns; ++column) {
    // The mask wraps addresses past 0xFFFF to 0, inside the span.
    text[column] = screenCodeChar(memory[(base + static_cast<uint32_t>(column)) & 0xFFFF]);
  }
  return text;
}

}  // namespace tamo

/*
 * Reads the text screen out of the machine's memory as printable characters, one row per call.
 */
#include "core/screen_text.h"

#include "core/machine.h"

namespace tamo {

char screenCodeChar(uint8_t code) {
  code &= 0x7F;
  if (code == 0) return '@';
  if (code <= 26) return static_cast<char>('A' + code - 1);
  if (code <= 31) return "[\\]^_"[code - 27];
  if (code <= 63) return static_cast<char>(code);
  return '.';
}

std::string screenRow(const Machine& machine, int row) {
  const int32_t base = machine.mem[cell::kScreenPage] * 256 + row * kTextColumns;
  std::string text(kTextColumns, ' ');
  for (int column = 0; column < kTextColumns; ++column) {
    // With page $FF, row 24 starts at 66240, past the 64 KB; the mask wraps it to 704.
    text[column] = screenCodeChar(machine.mem[(base + column) & 0xFFFF]);
  }
  return text;
}

}  // namespace tamo

/*
 * Builds upper-case hexadecimal text from the lowest digit up, padding it last.
 */
#include "common/hex.h"

namespace tamo {

std::string hexText(uint32_t value) {
  return hexText(value, 1);
}

std::string hexText(uint32_t value, int width) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Testing last lets 0 still give one digit.
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace tamo

#pragma once

#include <cstdint>
#include <string>

namespace tamo {

// Upper-case hexadecimal digits without leading zeros; 0 gives "0".
std::string hexText(uint32_t value);

// Upper-case hexadecimal digits, padded with zeros to `width`.
std::string hexText(uint32_t value, int width);

}  // namespace tamo

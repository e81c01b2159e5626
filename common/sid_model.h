#pragma once

#include <cstdint>

namespace tamo {

// The model of the C64's sound chip, the SID: the 6581 of the first machines or the 8580.
enum class SidModel : uint8_t { k6581, k8580 };

}  // namespace tamo

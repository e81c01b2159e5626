#pragma once

#include <cstdint>

namespace tamo {

// Which machine runs: the machine as designed (flat memory, one interrupt a frame, keys into
// the KERNAL's buffer), or the C64 hardware model (banked memory, CIAs, VIC-II, keyboard
// matrix, the exact processor).
enum class MachineModel : uint8_t { kDesigned, kC64 };

}  // namespace tamo

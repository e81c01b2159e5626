#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drive/medium.h"

namespace tamo::drive {

constexpr uint16_t kListingAddress = 0x0401;

// The directory as LOAD"$",8 receives it from the drive: a BASIC program whose first line
// is the disk's name and ID in reverse, then one line per file matching `pattern` (all when
// empty) with its blocks, quoted name and type, and a last line "BLOCKS FREE.".
std::vector<uint8_t> directoryListing(const Catalog& catalog, std::span<const uint8_t> pattern);

}  // namespace tamo::drive

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drive/drive_status.h"

namespace tamo::drive {

struct LoadReply {
  DriveStatus status;
  std::vector<uint8_t> bytes;  // the file, its two-byte load address first
};

// What the machine asks of drive 8 when the KERNAL loads or saves on it. Names are the
// PETSCII bytes the program gave, prefixes ("@0:", "$") included.
class DriveService {
 public:
  virtual ~DriveService() = default;
  // False when nothing is attached: the device is not present.
  virtual bool present() const = 0;
  virtual LoadReply load(std::span<const uint8_t> name) = 0;
  // `bytes` holds the load address, then the data. Nothing changes unless it succeeds.
  virtual DriveStatus save(std::span<const uint8_t> name, std::span<const uint8_t> bytes) = 0;
};

}  // namespace tamo::drive

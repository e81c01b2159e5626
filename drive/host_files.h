#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "drive/drive_status.h"

namespace tamo::drive {

// The largest program file: a load address and a whole address space.
constexpr size_t kMaxProgramFileSize = 2 + 0x10000;

// Reads a regular file of at most `maxSize` bytes, its size checked before anything is
// read. On failure returns false with `error` naming the file and what was wrong.
bool readHostFile(const std::filesystem::path& file, size_t maxSize, std::vector<uint8_t>& bytes,
                  std::string& error);

// False when the file (or, for a new file, its folder) is marked read-only.
bool hostWritable(const std::filesystem::path& path);

// The drive's refusal of a path that is not writable, naming the file or the folder that is
// read-only.
DriveStatus readOnlyStatus(const std::filesystem::path& path);

// Replaces the file atomically with `bytes`: the drive's status for the machine, with the
// host's reason in its `hostError` on failure.
DriveStatus writeHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// Writes a new file atomically, never over anything already at `file` (then "63,FILE EXISTS").
DriveStatus writeNewHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace tamo::drive

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamo {

// Why a file could not be read.
enum class ReadFailure { kNone, kMissing, kNotRegularFile, kTooLarge, kUnreadable };

struct FileRead {
  std::optional<std::vector<uint8_t>> bytes;  // the whole file, when read
  ReadFailure failure = ReadFailure::kNone;
  uint64_t size = 0;  // the file's size once known (also when it was too large)
  // Set when bytes is empty; starts with the path ("<path> does not exist", "<path> has N
  // bytes, more than the limit of M", "<path> cannot be read: <reason>" ...), so callers can
  // put what the file is in front.
  std::string error;
};

// Reads a whole outside file of at most `maxBytes` bytes. The size is learnt before anything
// is read: a larger file (a sparse one too) is refused without reading it, and nothing past
// the limit is ever read, even from a file that grows meanwhile. Only regular files are read
// (a pipe or a device is refused without waiting on it). Paths are used as the bytes they hold.
FileRead readFileLimited(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace tamo

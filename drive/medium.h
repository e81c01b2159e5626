#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "drive/drive_status.h"
#include "drive/file_name.h"

namespace tamo::drive {

// File types as a directory entry's type byte holds them (low bits), with its two flags.
enum class FileType : uint8_t { kDel = 0, kSeq = 1, kPrg = 2, kUsr = 3, kRel = 4 };
constexpr uint8_t kClosedFlag = 0x80;
constexpr uint8_t kLockedFlag = 0x40;
constexpr uint8_t kTypeMask = 0x07;
constexpr uint8_t kClosedProgram = kClosedFlag | static_cast<uint8_t>(FileType::kPrg);

struct FileEntry {
  PetsciiName name;
  uint8_t typeByte = kClosedProgram;
  uint16_t blocks = 0;
  size_t handle = 0;  // the medium's own reference to the file

  bool loadable() const {
    return typeByte == kClosedProgram || typeByte == (kClosedProgram | kLockedFlag);
  }
};

// What a directory listing shows: the header and the files in directory order.
struct Catalog {
  std::vector<uint8_t> diskName;  // 16 bytes as stored, padding included
  std::vector<uint8_t> diskId;    // 5 bytes: the ID, a blank, the format ("00 2A")
  std::vector<FileEntry> files;
  uint32_t blocksFree = 0;
};

// What drive 8 holds: a disk image, a host folder or a single program file.
class Medium {
 public:
  virtual ~Medium() = default;
  virtual DriveStatus catalog(Catalog& out) const = 0;
  // The file's bytes, its load address first.
  virtual DriveStatus readFile(const FileEntry& file, std::vector<uint8_t>& out) const = 0;
  // Writes a program under `name` (no wildcards, 1-16 characters); `replace` allows an
  // existing file of that name to be replaced. On any failure nothing changes.
  virtual DriveStatus writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                                bool replace) = 0;
  // What the user attached, for messages: a path.
  virtual std::string description() const = 0;
  // What the user should know about the medium as attached (say, that it is read-only here
  // because another emulator holds it), or empty.
  virtual std::string notice() const { return {}; }
};

}  // namespace tamo::drive

/*
 * Loads the three ROM images as one unit and picks a window caption from a revision byte. Each
 * image passes through readImage, which turns a failed read or a wrong size into a message; the
 * first failure ends the load. The images reach the result only after all three have passed, so a
 * caller gets a full set or none.
 */
#include "common/rom_images.h"

#include <system_error>

#include "common/file_input.h"

namespace tamo {
namespace {

// Reads one image; on failure returns an empty result with the reason in `error`. A file
// larger than its region is refused by its size, without reading it.
std::optional<std::vector<uint8_t>> readImage(const std::filesystem::path& file, size_t expected,
                                              std::string& error) {
  const std::string name = file.string();
  const std::string wanted = " (expected " + std::to_string(expected) + " bytes)";
  FileRead read = readFileLimited(file, expected);
  switch (read.failure) {
    case ReadFailure::kNone:
      break;
    case ReadFailure::kMissing:
      error = "ROM file " + name + " is missing" + wanted;
      return std::nullopt;
    case ReadFailure::kNotRegularFile:
      error = "ROM file " + name + " is not a regular file" + wanted;
      return std::nullopt;
    // Leaves the switch for the size check below, which words the error: a kernal of 16384 bytes
    // is reported as having 16384 bytes, expected 8192.
    case ReadFailure::kTooLarge:
      break;
    case ReadFailure::kUnreadable:
      error = "ROM file " + read.error + wanted;
      return std::nullopt;
  }
  if (read.size != expected) {
    error = "ROM file " + name + " has " + std::to_string(read.size) + " bytes, expected " +
            std::to_string(expected);
    return std::nullopt;
  }
  return std::move(read.bytes);
}

}  // namespace

RomLoadResult readRomFolder(const std::filesystem::path& folder) {
  RomLoadResult result;
  std::error_code ec;
  // With an error code this call does not throw: a folder that cannot be examined gives false and
  // is reported like an absent one.
  if (!std::filesystem::is_directory(folder, ec)) {
    result.error = "ROM folder " + folder.string() +
                   " does not exist (expected a folder holding kernal, basic and chargen)";
    return result;
  }
  RomImages images;
  struct Wanted {
    const char* name;
    size_t size;
    std::vector<uint8_t>* into;
  };
  for (const Wanted& wanted :
       {Wanted{"kernal", kKernalSize, &images.kernal}, Wanted{"basic", kBasicSize, &images.basic},
        Wanted{"chargen", kChargenSize, &images.chargen}}) {
    auto bytes = readImage(folder / wanted.name, wanted.size, result.error);
    // readImage has already put its reason in result.error, and images is still unset.
    if (!bytes) return result;
    *wanted.into = std::move(*bytes);
  }
  result.images = std::move(images);
  return result;
}

std::string captionFor(uint8_t revision) {
  switch (revision) {
    case 0x5C:
      return "Tamo Emu, Rom Revision 2 ";
    case 0x81:
      return "Tamo Emu, Rom Revision 3 ";
    case 0xB3:
      return "Tamo Emu, Rom Revision SX64 ";
    default:
      return "Tamo Emu, Rom Revision Unkown ";
  }
}

}  // namespace tamo

/*
 * Loads three ROM images from a folder, all or none. Each file goes through one reader that checks
 * it and puts the reason for a failure into words, and the first failure ends the load. The images
 * reach the result only after the last one has been read.
 */
#include "core/rom_images.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tamo {
namespace {

// Reads one image; on failure returns an empty result with the reason in `error`.
std::optional<std::vector<uint8_t>> readImage(const std::filesystem::path& file, size_t expected,
                                              std::string& error) {
  std::error_code ec;
  const std::string name = file.string();
  // With an error code passed in, these queries return false instead of throwing, so a path that
  // cannot be examined is reported as missing too.
  if (!std::filesystem::exists(file, ec)) {
    error = "ROM file " + name + " is missing (expected " + std::to_string(expected) + " bytes)";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "ROM file " + name + " is not a regular file (expected " + std::to_string(expected) +
            " bytes)";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error =
        "ROM file " + name + " cannot be read (expected " + std::to_string(expected) + " bytes)";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) {
    error =
        "ROM file " + name + " cannot be read (expected " + std::to_string(expected) + " bytes)";
    return std::nullopt;
  }
  // The length must match exactly: one byte short or one byte over is refused.
  if (bytes.size() != expected) {
    error = "ROM file " + name + " has " + std::to_string(bytes.size()) + " bytes, expected " +
            std::to_string(expected);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

RomLoadResult readRomFolder(const std::filesystem::path& folder) {
  RomLoadResult result;
  std::error_code ec;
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
  // The order here decides which error is seen: if basic and chargen are both bad, only basic is
  // named.
  for (const Wanted& wanted :
       {Wanted{"kernal", kKernalSize, &images.kernal}, Wanted{"basic", kBasicSize, &images.basic},
        Wanted{"chargen", kChargenSize, &images.chargen}}) {
    auto bytes = readImage(folder / wanted.name, wanted.size, result.error);
    // Images read so far are dropped with the local `images`, leaving only the error in the
    // result.
    if (!bytes) return result;
    *wanted.into = std::move(*bytes);
  }
  result.images = std::move(images);
  return result;
}

}  // namespace tamo

// Fuzzing the ROM folder reader: the input becomes the three files of a ROM folder (or
// something else in their place), which is then read as the program reads --roms.
// Input layout (after the target byte):
//   byte 0    what each of kernal, basic, chargen is: 2 bits each, 0 a file, 1 missing,
//             2 a folder, 3 a file
//   then three 16-bit lengths (low, high), then the files' bytes one after another (a
//   file gets the bytes there are, up to its length)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/rom_images.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {
namespace {

namespace fs = std::filesystem;

// One folder for the whole fuzzing process, emptied for every input.
const fs::path& scratchFolder() {
  static const fs::path folder = [] {
    // In memory where there is a file system for it: the fuzzer makes and reads files by the
    // thousand a second.
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "tamo-fuzz-roms-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratchFolder(), ignored);
    });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

int fuzzRomFolder(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 7;
  if (size < kHeader) return 0;
  const fs::path& folder = scratchFolder();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ignored);

  struct Member {
    const char* name;
    size_t expected;
  };
  const Member members[] = {
      {"kernal", kKernalSize}, {"basic", kBasicSize}, {"chargen", kChargenSize}};
  const uint8_t* bytes = data + kHeader;
  size_t left = size - kHeader;
  bool allExact = true;
  std::vector<std::vector<uint8_t>> written(3);
  for (size_t i = 0; i < 3; ++i) {
    const int kind = data[0] >> (2 * i) & 3;
    const size_t length = std::min<size_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8, left);
    const fs::path path = folder / members[i].name;
    if (kind == 1) {
      allExact = false;
      continue;
    }
    if (kind == 2) {
      fs::create_directory(path);
      allExact = false;
      continue;
    }
    written[i].assign(bytes, bytes + length);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    bytes += length;
    left -= length;
    allExact = allExact && length == members[i].expected;
  }

  const RomLoadResult loaded = readRomFolder(folder);
  if (loaded.images.has_value() != allExact) std::abort();
  if (loaded.images) {
    if (loaded.images->kernal != written[0] || loaded.images->basic != written[1] ||
        loaded.images->chargen != written[2]) {
      std::abort();
    }
  } else if (loaded.error.find(folder.string()) == std::string::npos) {
    std::abort();  // every message names the file or folder
  }
  return 0;
}

}  // namespace tamo::fuzz

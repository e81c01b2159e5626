#include "roms/builtin_roms.h"

#include <system_error>
#include <utility>

#include "core/file_output.h"
#include "roms/rom_data.h"

namespace tamo {
namespace {

template <size_t N>
std::vector<uint8_t> toVector(const std::array<uint8_t, N>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

const RomImages& builtinRoms() {
  static const RomImages images{toVector(rom_data::kKernal), toVector(rom_data::kBasic),
                                toVector(rom_data::kChargen)};
  return images;
}

bool exportRoms(const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "ROM export folder " + folder.string() + " does not exist";
    return false;
  }
  const RomImages& images = builtinRoms();
  // Each image is written beside its final name first, so a failed write never leaves a
  // truncated ROM file behind.
  for (const auto& [name, bytes] :
       {std::pair{"kernal", &images.kernal}, std::pair{"basic", &images.basic},
        std::pair{"chargen", &images.chargen}}) {
    if (!writeBytesAtomically(folder / name, bytes->data(), bytes->size(), error)) return false;
  }
  return true;
}

}  // namespace tamo

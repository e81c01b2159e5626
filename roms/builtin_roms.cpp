#include "roms/builtin_roms.h"

#include <fstream>
#include <system_error>

#include "roms/rom_data.h"

namespace tamo {
namespace {

template <size_t N>
std::vector<uint8_t> toVector(const std::array<uint8_t, N>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Writes one image beside its final name first, so a failed write never leaves a
// truncated ROM file behind.
bool writeImage(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                std::string& error) {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = "cannot rename " + temporary.string() + " to " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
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
  return writeImage(folder / "kernal", images.kernal, error) &&
         writeImage(folder / "basic", images.basic, error) &&
         writeImage(folder / "chargen", images.chargen, error);
}

}  // namespace tamo

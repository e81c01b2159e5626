/*
 * Copies the compiled-in ROM arrays into one shared RomImages and, on request, writes them to a
 * folder as kernal, basic and chargen. exportRoms makes sure the folder exists before it passes
 * the three images to a single write call.
 */
#include "roms/builtin_roms.h"

#include <system_error>

#include "common/file_output.h"
#include "roms/rom_data.h"

namespace tamo {
namespace {

template <size_t N>
std::vector<uint8_t> toVector(const std::array<uint8_t, N>& bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

const RomImages& builtinRoms() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls copy nothing.
  static const RomImages images{toVector(rom_data::kKernal), toVector(rom_data::kBasic),
                                toVector(rom_data::kChargen)};
  return images;
}

bool exportRoms(const std::filesystem::path& folder, std::string& error) {
  // One level is made, as for a new folder named on the command line; a missing parent is an
  // error rather than a guess.
  std::error_code ec;
  // create_directory also returns false when the folder already exists, but then sets no error;
  // only false together with an error is a failure.
  if (!std::filesystem::create_directory(folder, ec) && ec) {
    const std::filesystem::path parent = folder.has_parent_path() ? folder.parent_path() : ".";
    error = ec == std::errc::no_such_file_or_directory
                ? "ROM export folder " + folder.string() + " cannot be made: the folder " +
                      parent.string() + " does not exist"
                : "ROM export folder " + folder.string() + " cannot be made: " + ec.message();
    return false;
  }
  // This covers a path already taken by something other than a folder, where create_directory may
  // report no error.
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "ROM export folder " + folder.string() + " is not a folder";
    return false;
  }
  const RomImages& images = builtinRoms();
  const FileContent files[] = {{folder / "kernal", images.kernal},
                               {folder / "basic", images.basic},
                               {folder / "chargen", images.chargen}};
  return writeFileSetAtomically(files, error);
}

}  // namespace tamo

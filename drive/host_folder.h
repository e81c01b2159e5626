#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "drive/medium.h"

namespace tamo::drive {

// The one mapping between a PETSCII file name and a file in a host folder: unshifted letters
// become lower case, shifted letters upper case, digits, the blank and a few safe marks stay,
// and every other byte becomes %XX (its hex value); a leading '.' is written %2E. So no '/',
// '\', '..', control or NUL character reaches the file system. ".prg" is appended.
std::string hostFileName(std::span<const uint8_t> name);
// The PETSCII name of a host file, when the file's name is what hostFileName gives for it
// (the ".prg" may be in any case).
std::optional<PetsciiName> petsciiNameOf(const std::string& hostName);

// A host folder as drive 8: one file per program.
class HostFolder final : public Medium {
 public:
  explicit HostFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  DriveStatus catalog(Catalog& out) const override;
  DriveStatus readFile(const FileEntry& file, std::vector<uint8_t>& out) const override;
  DriveStatus writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                        bool replace) override;
  std::string description() const override { return folder_.string(); }

 private:
  std::filesystem::path folder_;
  mutable std::vector<std::filesystem::path> files_;  // by FileEntry::handle, set by catalog
};

}  // namespace tamo::drive

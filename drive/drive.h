#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "drive/drive_service.h"
#include "drive/medium.h"

namespace tamo::drive {

// Drive 8 as the emulator serves it: empty, or holding a D64 image, a host folder or one
// program file (read-only).
class Drive final : public DriveService {
 public:
  // A D64 image (by its size) or a folder. On failure what was attached stays and `error`
  // names the path and what was wrong.
  bool attach(const std::filesystem::path& path, std::string& error);
  // One .prg file as a read-only disk holding just that program.
  bool attachProgram(const std::filesystem::path& file, std::string& error);
  void attachMedium(std::unique_ptr<Medium> medium) { medium_ = std::move(medium); }
  void detach() { medium_.reset(); }
  std::unique_ptr<Medium> releaseMedium() { return std::move(medium_); }

  // The path attached, or empty.
  std::string description() const { return medium_ ? medium_->description() : std::string(); }
  // What the user should be told about the medium attached, or empty.
  std::string notice() const { return medium_ ? medium_->notice() : std::string(); }
  // The name of the first PRG file in the directory, when there is one.
  std::optional<PetsciiName> firstProgram() const;

  bool present() const override { return medium_ != nullptr; }
  LoadReply load(std::span<const uint8_t> name) override;
  DriveStatus save(std::span<const uint8_t> name, std::span<const uint8_t> bytes) override;

 private:
  std::unique_ptr<Medium> medium_;
};

// Reads a D64 image file, its size checked first; for tests and tools as well.
std::unique_ptr<Medium> openD64File(const std::filesystem::path& file, std::string& error);

}  // namespace tamo::drive

#include "drive/drive.h"

#include <system_error>

#include "drive/d64_image.h"
#include "drive/directory_listing.h"
#include "drive/host_files.h"
#include "drive/host_folder.h"

namespace tamo::drive {
namespace {

// A D64 image file: SAVE changes the image in memory, then replaces the file; if the file
// cannot be written the image in memory stays as it was. `file` is the image's real path (links
// resolved), `attached` the path the user gave.
class D64File final : public Medium {
 public:
  D64File(std::filesystem::path file, std::filesystem::path attached, D64Image image)
      : file_(std::move(file)), attached_(std::move(attached)), image_(std::move(image)) {}

  DriveStatus catalog(Catalog& out) const override { return image_.catalog(out); }
  DriveStatus readFile(const FileEntry& file, std::vector<uint8_t>& out) const override {
    return image_.readFile(file, out);
  }
  DriveStatus writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                        bool replace) override {
    if (!hostWritable(file_)) return readOnlyStatus(file_);
    D64Image changed = image_;
    if (DriveStatus status = changed.writeFile(name, bytes, replace); !status.ok()) return status;
    if (DriveStatus status = writeHostFile(file_, changed.bytes()); !status.ok()) return status;
    image_ = std::move(changed);
    return status::ok();
  }
  std::string description() const override { return attached_.string(); }

 private:
  std::filesystem::path file_;
  std::filesystem::path attached_;
  D64Image image_;
};

// One program file, shown as the only file of a write-protected disk.
class ProgramFile final : public Medium {
 public:
  ProgramFile(std::filesystem::path file, std::vector<uint8_t> bytes)
      : file_(std::move(file)), bytes_(std::move(bytes)) {}

  DriveStatus catalog(Catalog& out) const override {
    out = Catalog{};
    out.diskName = paddedName(nameOf(file_));
    out.diskId = {'0', '0', ' ', '2', 'A'};
    out.files.push_back(FileEntry{nameOf(file_), kClosedProgram,
                                  static_cast<uint16_t>((bytes_.size() + 253) / 254), 0});
    return status::ok();
  }
  DriveStatus readFile(const FileEntry&, std::vector<uint8_t>& out) const override {
    out = bytes_;
    return status::ok();
  }
  DriveStatus writeFile(std::span<const uint8_t>, std::span<const uint8_t>, bool) override {
    return status::writeProtected(file_.string() +
                                  " is a single program file; to save, attach a folder or a "
                                  "D64 image as drive 8");
  }
  std::string description() const override { return file_.string(); }

 private:
  // The file's own name when it is one the folder mapping gives, else its letters and digits.
  static PetsciiName nameOf(const std::filesystem::path& file) {
    if (auto name = petsciiNameOf(file.filename().string())) return *name;
    PetsciiName name;
    for (char c : file.stem().string()) {
      if (name.size() == kNameLength) break;
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      const bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
      name.push_back(plain ? static_cast<uint8_t>(c) : '-');
    }
    if (name.empty()) name = {'P', 'R', 'G'};
    return name;
  }

  std::filesystem::path file_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<Medium> openD64File(const std::filesystem::path& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readHostFile(file, kD64MaxSize, bytes, error)) return nullptr;
  std::string sizeError;
  auto image = D64Image::fromBytes(std::move(bytes), sizeError);
  if (!image) {
    error = file.string() + " " + sizeError;
    return nullptr;
  }
  // The user chose this image, so a link to it stands for the image it names: a SAVE changes
  // that file rather than putting a new file in the link's place.
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec) {
    error = file.string() + " cannot be read: " + ec.message();
    return nullptr;
  }
  return std::make_unique<D64File>(std::move(real), file, std::move(*image));
}

bool Drive::attach(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    medium_ = std::make_unique<HostFolder>(path);
    return true;
  }
  if (!std::filesystem::exists(path, ec)) {
    error = path.string() + " does not exist";
    return false;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kD64MaxSize) {
    error = path.string() + " has " + std::to_string(size) + " bytes; a D64 image has " +
            d64SizesText();
    return false;
  }
  auto image = openD64File(path, error);
  if (!image) return false;
  medium_ = std::move(image);
  return true;
}

bool Drive::attachProgram(const std::filesystem::path& file, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readHostFile(file, kMaxProgramFileSize, bytes, error)) return false;
  if (bytes.size() < 2) {
    error = file.string() + " has " + std::to_string(bytes.size()) +
            " bytes; a program file starts with a two-byte load address";
    return false;
  }
  medium_ = std::make_unique<ProgramFile>(file, std::move(bytes));
  return true;
}

std::optional<PetsciiName> Drive::firstProgram() const {
  Catalog catalog;
  if (!medium_ || !medium_->catalog(catalog).ok()) return std::nullopt;
  for (const FileEntry& file : catalog.files) {
    if (file.loadable()) return file.name;
  }
  return std::nullopt;
}

LoadReply Drive::load(std::span<const uint8_t> name) {
  LoadReply reply;
  if (!medium_) {
    reply.status = status::notReady();
    return reply;
  }
  const FileCommand command = parseFileCommand(name);
  Catalog catalog;
  reply.status = medium_->catalog(catalog);
  if (!reply.status.ok()) return reply;
  if (command.directory) {
    reply.bytes = directoryListing(catalog, command.name);
    return reply;
  }
  if (command.name.empty()) {
    reply.status = status::missingName();
    return reply;
  }
  for (const FileEntry& file : catalog.files) {
    if (!matchesPattern(command.name, file.name)) continue;
    if (!file.loadable()) {
      reply.status = status::fileTypeMismatch();
      return reply;
    }
    reply.status = medium_->readFile(file, reply.bytes);
    if (reply.status.ok() && reply.bytes.size() < 2) reply.status = status::readError(20, 0, 0);
    if (!reply.status.ok()) reply.bytes.clear();
    return reply;
  }
  reply.status = status::fileNotFound();
  return reply;
}

DriveStatus Drive::save(std::span<const uint8_t> name, std::span<const uint8_t> bytes) {
  if (!medium_) return status::notReady();
  const FileCommand command = parseFileCommand(name);
  if (command.directory) return status::syntaxError();
  if (command.name.empty()) return status::missingName();
  if (hasWildcards(command.name)) return status::wildcardInName();
  return medium_->writeFile(command.name, bytes, command.replace);
}

}  // namespace tamo::drive

#include "drive/drive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "common/file_output.h"
#include "drive/d64_image.h"
#include "drive/directory_listing.h"
#include "drive/host_files.h"
#include "drive/host_folder.h"

namespace tamo::drive {
namespace {

// What tells one version of a file from another without reading it.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileStamp of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
  }
  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// A D64 image file: SAVE changes the image in memory, then replaces the file; if the file
// cannot be written the image in memory stays as it was. `file` is the image's real path (links
// resolved), `attached` the path the user gave. While attached the image is held with an
// advisory lock, so a second emulator attaching it gets it read-only; and before every write
// the file must still be the one read, or the copy is read again and the save refused, so a
// change made on the host meanwhile is never written over.
class D64File final : public Medium {
 public:
  D64File(std::filesystem::path file, std::filesystem::path attached, D64Image image)
      : file_(std::move(file)), attached_(std::move(attached)), image_(std::move(image)) {
    lock();
  }
  ~D64File() override { unlock(); }
  D64File(const D64File&) = delete;
  D64File& operator=(const D64File&) = delete;

  DriveStatus catalog(Catalog& out) const override { return image_.catalog(out); }
  DriveStatus readFile(const FileEntry& file, std::vector<uint8_t>& out) const override {
    return image_.readFile(file, out);
  }
  DriveStatus writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                        bool replace) override {
    if (!notice_.empty()) return status::writeProtected(notice_);
    if (!hostWritable(file_)) return readOnlyStatus(file_);
    if (DriveStatus status = checkUnchanged(); !status.ok()) return status;
    D64Image changed = image_;
    if (DriveStatus status = changed.writeFile(name, bytes, replace); !status.ok()) return status;
    if (DriveStatus status = writeHostFile(file_, changed.bytes()); !status.ok()) return status;
    image_ = std::move(changed);
    lock();  // the file written is a new one
    return status::ok();
  }
  std::string description() const override { return attached_.string(); }
  std::string notice() const override { return notice_; }

 private:
  // Holds the lock on the file now at the path, and remembers what that file is.
  void lock() {
    unlock();
    fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return;
    stamp_ = FileStamp::of(info);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      notice_ = attached_.string() +
                " is attached to another emulator that may save to it; drive 8 has it "
                "read-only";
      unlock();
    }
  }
  void unlock() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // The file as it is now against the copy: when they differ the copy is read again, and the
  // save is refused, so the user saves again on the disk as it now is.
  DriveStatus checkUnchanged() {
    struct stat info {};
    std::vector<uint8_t> bytes;
    std::string error;
    const bool same = ::stat(file_.c_str(), &info) == 0 && FileStamp::of(info) == stamp_ &&
                      readHostFile(file_, kD64MaxSize, bytes, error) && bytes == image_.bytes();
    if (same) return status::ok();
    if (bytes.empty() && !readHostFile(file_, kD64MaxSize, bytes, error)) {
      return status::writeError(attached_.string() +
                                " changed on the host and cannot be read again (" + error +
                                "); nothing was saved");
    }
    auto image = D64Image::fromBytes(std::move(bytes), error);
    if (!image) {
      return status::writeError(attached_.string() + " changed on the host and " + error +
                                "; nothing was saved");
    }
    image_ = std::move(*image);
    lock();
    return {29, "DISK ID MISMATCH", kDirectoryTrack, 0,
            attached_.string() +
                " changed on the host since it was read; drive 8 read it again and did not "
                "save, so nothing is lost: save again"};
  }

  std::filesystem::path file_;
  std::filesystem::path attached_;
  D64Image image_;
  int fd_ = -1;
  FileStamp stamp_;
  std::string notice_;  // why the image is read-only here
};

// The stray temporary files of earlier writes that died, beside an image or in a folder.
void removeStrayCopiesOf(const std::filesystem::path& image) {
  const std::string name = image.filename().string();
  removeStrayTemporaryFiles(image.has_parent_path() ? image.parent_path() : ".",
                            [&](const std::string& target) { return target == name; });
}

// One program file, shown as the only file of a write-protected disk.
class ProgramFile final : public Medium {
 public:
  ProgramFile(std::filesystem::path file, std::vector<uint8_t> bytes)
      : file_(std::move(file)), bytes_(std::move(bytes)) {}

  DriveStatus catalog(Catalog& out) const override {
    out = Catalog{};
    out.diskName = paddedName(nameOf(file_));
    out.diskId = {'0', '0', ' ', '2', 'A'};
    // Rounded up to blocks of 254 data bytes: 254 bytes give 507 / 254 = 1 block, 255 give 508 /
    // 254 = 2. The largest file attachProgram lets in, 65538 bytes, gives 259, so the cast loses
    // nothing.
    out.files.push_back(FileEntry{nameOf(file_), kClosedProgram,
                                  static_cast<uint16_t>((bytes_.size() + 253) / 254), 0});
    return status::ok();
  }
  // The entry is ignored, since the catalog holds just one and its handle is 0.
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
    // "game.prg" gives GAME here. "my_game.prg" does not map, because the folder mapping writes
    // '_' as %5F, so the loop below turns it into MY-GAME.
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
  removeStrayCopiesOf(real);
  return std::make_unique<D64File>(std::move(real), file, std::move(*image));
}

bool Drive::attach(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    removeStrayTemporaryFiles(
        path, [](const std::string& target) { return petsciiNameOf(target).has_value(); });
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
  // load() turns anything under two bytes into a read error, so such a file is refused here with a
  // clearer reason. Exactly two bytes, an address with no data, is accepted.
  if (bytes.size() < 2) {
    error = file.string() + " has " + std::to_string(bytes.size()) +
            " bytes; a program file starts with a two-byte load address";
    return false;
  }
  medium_ = std::make_unique<ProgramFile>(file, std::move(bytes));
  return true;
}

// "First" follows the medium's catalog order, which for a host folder is the sorted order of the
// host names.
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
  // Fetched anew for each load, so files added to a host folder since the last one are found, and
  // the handles passed to readFile are current.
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
  // The first match settles the reply: if it is not a loadable program the answer is FILE TYPE
  // MISMATCH, even when a later entry would match too.
  for (const FileEntry& file : catalog.files) {
    if (!matchesPattern(command.name, file.name)) continue;
    if (!file.loadable()) {
      reply.status = status::fileTypeMismatch();
      return reply;
    }
    reply.status = medium_->readFile(file, reply.bytes);
    // A file too short for its load address counts as a read error, and the bytes are then cleared
    // so that a failed reply carries no partial data.
    if (reply.status.ok() && reply.bytes.size() < 2) reply.status = status::readError(20, 0, 0);
    if (!reply.status.ok()) reply.bytes.clear();
    return reply;
  }
  reply.status = status::fileNotFound();
  return reply;
}

// "@0:GAME,P" reaches the medium as GAME with `replace` set. The parser has already cut the name
// to 16 characters, which is the other half of what writeFile requires.
DriveStatus Drive::save(std::span<const uint8_t> name, std::span<const uint8_t> bytes) {
  if (!medium_) return status::notReady();
  const FileCommand command = parseFileCommand(name);
  if (command.directory) return status::syntaxError();
  if (command.name.empty()) return status::missingName();
  if (hasWildcards(command.name)) return status::wildcardInName();
  return medium_->writeFile(command.name, bytes, command.replace);
}

}  // namespace tamo::drive

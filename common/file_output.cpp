#include "common/file_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace tamo {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;
// Room for the prefix and suffix of a temporary name within the usual 255-byte name limit.
constexpr size_t kMaxNameInTemporary = 200;

std::string reason(int error) {
  return std::strerror(error);
}

fs::path folderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

std::string randomTemporaryName(const std::string& targetName, int /*attempt*/) {
  thread_local std::mt19937_64 random(std::random_device{}() ^
                                      (static_cast<uint64_t>(::getpid()) << 32));
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return "." + targetName.substr(0, kMaxNameInTemporary) + ".tmp-" + suffix;
}

// Where a target's bytes go: renamed into place (a regular file, a link, a new name), written
// through (a device, a FIFO, a descriptor the process holds) or nowhere (anything else).
enum class TargetKind { kReplaced, kWrittenThrough, kRefused };

bool isDescriptorPath(const std::string& path) {
  for (const char* prefix : {"/dev/stdout", "/dev/stderr", "/dev/fd/", "/proc/self/fd/"}) {
    if (path.starts_with(prefix)) return true;
  }
  return false;
}

bool isStream(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode);
}

TargetKind kindOf(const fs::path& target, std::string& error) {
  struct stat own {};
  if (::lstat(target.c_str(), &own) != 0) return TargetKind::kReplaced;  // a new name
  if (S_ISREG(own.st_mode) || S_ISDIR(own.st_mode)) return TargetKind::kReplaced;
  if (isStream(own.st_mode)) return TargetKind::kWrittenThrough;
  if (S_ISLNK(own.st_mode)) {
    if (isDescriptorPath(target.string())) return TargetKind::kWrittenThrough;
    struct stat named {};
    const bool stream = ::stat(target.c_str(), &named) == 0 && isStream(named.st_mode);
    return stream ? TargetKind::kWrittenThrough : TargetKind::kReplaced;
  }
  error = "cannot write " + target.string() + ": it is " +
          (S_ISSOCK(own.st_mode) ? "a socket" : "a block device") +
          ", not a regular file, and is left as it is";
  return TargetKind::kRefused;
}

bool writeAll(int fd, std::span<const uint8_t> bytes, int& failure) {
  const uint8_t* next = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      return false;
    }
    next += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// A device or FIFO takes the bytes as they come; nothing is created, truncated or renamed.
// A FIFO nobody reads is refused rather than waited on.
bool writeThrough(const FileContent& file, std::string& error) {
  const auto fail = [&](const std::string& why) {
    error = "cannot write " + file.path.string() + ": " + why;
    return false;
  };
  const int fd = ::open(file.path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENXIO ? "no process reads from it" : reason(errno));
  int failure = 0;
  const bool written = ::fcntl(fd, F_SETFL, O_APPEND) == 0 && writeAll(fd, file.bytes, failure);
  if (!written && failure == 0) failure = errno;
  ::close(fd);
  return written || fail(reason(failure));
}

// The temporary file of one target: created exclusively, removed again unless renamed into
// place. Only a name this object created is ever removed.
class StagedFile {
 public:
  explicit StagedFile(fs::path target) : target_(std::move(target)), folder_(folderOf(target_)) {}
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile(StagedFile&& other) noexcept
      : target_(std::move(other.target_)),
        folder_(std::move(other.folder_)),
        temporary_(std::move(other.temporary_)),
        fd_(other.fd_) {
    other.temporary_.clear();
    other.fd_ = -1;
  }
  ~StagedFile() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    if (fd_ >= 0) ::close(fd_);
  }

  const fs::path& target() const { return target_; }
  const fs::path& folder() const { return folder_; }

  bool create(const TemporaryNames& names, std::string& error) {
    const std::string name = target_.filename().string();
    if (name.empty() || name == "." || name == "..") {
      error = failure("the name is a folder, not a file");
      return false;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const fs::path candidate = folder_ / names(name, attempt);
      // O_EXCL refuses any name already taken, a link included, so nothing is followed.
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        temporary_ = candidate;
        // Held until the file is closed: a cleaner of stray temporary files leaves it alone.
        ::flock(fd_, LOCK_EX | LOCK_NB);
        keepPermissionsOfTarget();
        return true;
      }
      if (errno != EEXIST) {
        error = openFailure(errno);
        return false;
      }
    }
    error = failure("no free name for a temporary file in " + folder_.string());
    return false;
  }

  // Writes all bytes and flushes them to disk.
  bool write(std::span<const uint8_t> bytes, std::string& error) {
    int failed = 0;
    if (!writeAll(fd_, bytes, failed)) {
      error = failure(reason(failed));
      return false;
    }
    if (::fsync(fd_) != 0) {
      error = failure(reason(errno));
      return false;
    }
    return true;  // the file stays open, and locked, until it is renamed or removed
  }

  // A folder at the target would make the rename fail; found before anything is renamed.
  bool checkTarget(std::string& error) const {
    struct stat info {};
    if (::lstat(target_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      error = failure("a folder of that name is in the way");
      return false;
    }
    return true;
  }

  // With `keepExisting` anything at the target (a link or a FIFO too) stays, and the rename
  // fails with EEXIST; the check and the rename are one step of the file system.
  bool rename(std::string& error, bool keepExisting = false) {
    int renamed = keepExisting ? ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD,
                                             target_.c_str(), RENAME_NOREPLACE)
                               : ::rename(temporary_.c_str(), target_.c_str());
    if (renamed != 0 && keepExisting && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that rename: a hard link is as exclusive.
      renamed = ::link(temporary_.c_str(), target_.c_str());
      if (renamed == 0) ::unlink(temporary_.c_str());
    }
    if (renamed != 0) {
      lastError_ = errno;
      error = failure(errno == EEXIST ? "it exists" : reason(errno));
      return false;
    }
    temporary_.clear();
    ::close(fd_);  // flushed already; the lock goes with the descriptor
    fd_ = -1;
    return true;
  }

 private:
  // A file written again keeps the permissions it had (a private file stays private).
  void keepPermissionsOfTarget() const {
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      ::fchmod(fd_, info.st_mode & 0777);
    }
  }

  std::string failure(const std::string& why) const {
    return "cannot write " + target_.string() + ": " + why;
  }
  std::string openFailure(int error) const {
    if (error == ENOENT) return failure("the folder " + folder_.string() + " does not exist");
    if (error == ENOTDIR) return failure(folder_.string() + " is not a folder");
    return failure(reason(error));
  }

  fs::path target_;
  fs::path folder_;
  fs::path temporary_;
  int fd_ = -1;

 public:
  int lastError_ = 0;  // errno of a failed rename
};

// Makes the renames in `folder` durable. File systems that cannot flush a folder say so with
// EINVAL; that is no failure of the write.
bool flushFolder(const fs::path& folder, const fs::path& target, std::string& error) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write " + target.string() + ": flushing the folder failed: " + reason(errno);
    return false;
  }
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  const int flushError = errno;
  ::close(fd);
  if (!flushed) {
    error =
        "cannot write " + target.string() + ": flushing the folder failed: " + reason(flushError);
  }
  return flushed;
}

}  // namespace

bool writeFileSetAtomically(std::span<const FileContent> files, std::string& error,
                            const TemporaryNames& names) {
  std::vector<TargetKind> kinds;
  for (const FileContent& file : files) {
    kinds.push_back(kindOf(file.path, error));
    if (kinds.back() == TargetKind::kRefused) return false;
  }
  std::vector<StagedFile> staged;
  staged.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    if (kinds[i] != TargetKind::kReplaced) continue;
    const FileContent& file = files[i];
    staged.emplace_back(file.path);
    if (!staged.back().create(names, error) || !staged.back().write(file.bytes, error)) {
      return false;
    }
  }
  for (const StagedFile& file : staged) {
    if (!file.checkTarget(error)) return false;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (kinds[i] == TargetKind::kWrittenThrough && !writeThrough(files[i], error)) return false;
  }
  for (StagedFile& file : staged) {
    if (!file.rename(error)) return false;
  }
  std::vector<fs::path> flushed;
  for (const StagedFile& file : staged) {
    if (std::find(flushed.begin(), flushed.end(), file.folder()) != flushed.end()) continue;
    if (!flushFolder(file.folder(), file.target(), error)) return false;
    flushed.push_back(file.folder());
  }
  return true;
}

NewFile writeNewFileAtomically(const fs::path& path, std::span<const uint8_t> bytes,
                               std::string& error) {
  StagedFile staged(path);
  if (!staged.create(randomTemporaryName, error) || !staged.write(bytes, error)) {
    return NewFile::kFailed;
  }
  if (!staged.rename(error, true)) {
    return staged.lastError_ == EEXIST ? NewFile::kExists : NewFile::kFailed;
  }
  return flushFolder(staged.folder(), path, error) ? NewFile::kWritten : NewFile::kFailed;
}

size_t removeStrayTemporaryFiles(const fs::path& folder,
                                 const std::function<bool(const std::string&)>& isOurs) {
  constexpr std::string_view kMarker = ".tmp-";
  constexpr size_t kSuffixDigits = 16;
  size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t minimum = 1 + 1 + kMarker.size() + kSuffixDigits;
    if (name.size() < minimum || name[0] != '.') continue;
    const size_t marker = name.size() - kSuffixDigits - kMarker.size();
    if (name.compare(marker, kMarker.size(), kMarker) != 0) continue;
    const std::string digits = name.substr(marker + kMarker.size());
    if (digits.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    if (!isOurs(name.substr(1, marker - 1))) continue;
    // Only a regular file no live writer holds locked, and still the one opened.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(it->path().c_str(), &named) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev &&
        ::unlink(it->path().c_str()) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

bool writtenThrough(const fs::path& path) {
  std::string ignored;
  return kindOf(path, ignored) == TargetKind::kWrittenThrough;
}

bool writeFileSetAtomically(std::span<const FileContent> files, std::string& error) {
  return writeFileSetAtomically(files, error, randomTemporaryName);
}

bool writeBytesAtomically(const fs::path& path, std::span<const uint8_t> bytes,
                          std::string& error) {
  const FileContent file{path, bytes};
  return writeFileSetAtomically(std::span(&file, 1), error);
}

bool writeBytesAtomically(const fs::path& path, const void* data, size_t size, std::string& error) {
  return writeBytesAtomically(path, std::span(static_cast<const uint8_t*>(data), size), error);
}

}  // namespace tamo

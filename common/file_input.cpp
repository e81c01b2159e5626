#include "common/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tamo {
namespace {

FileRead failed(ReadFailure failure, std::string error, uint64_t size = 0) {
  FileRead result;
  result.failure = failure;
  result.size = size;
  result.error = std::move(error);
  return result;
}

}  // namespace

FileRead readFileLimited(const std::filesystem::path& path, uint64_t maxBytes) {
  const std::string name = path.string();
  // O_NONBLOCK: opening a pipe must not wait for a writer before it can be refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return failed(ReadFailure::kMissing, name + " does not exist");
    return failed(ReadFailure::kUnreadable, name + " cannot be read: " + std::strerror(error));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return failed(ReadFailure::kUnreadable, name + " cannot be read: " + std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return failed(ReadFailure::kNotRegularFile, name + " is not a regular file");
  }
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > maxBytes) {
    return failed(ReadFailure::kTooLarge,
                  name + " has " + std::to_string(size) + " bytes, more than the limit of " +
                      std::to_string(maxBytes),
                  size);
  }

  // One byte more than the size, so a file that grew since fstat is noticed.
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + (size < maxBytes ? 1 : 0));
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(ReadFailure::kUnreadable, name + " cannot be read: " + std::strerror(errno),
                    size);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled > size) {
    // A file that grows while it is read is no image to trust.
    return failed(ReadFailure::kUnreadable, name + " changed size while it was read", filled);
  }
  bytes.resize(filled);
  FileRead result;
  result.size = filled;
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace tamo

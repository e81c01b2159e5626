/*
 * Reads and writes whole host files for the drive and turns host failures into drive statuses.
 * Both writers first ask readOnlyPart what stands in the way, so a read-only file or folder gives
 * status 26 before any write is tried, and other failures give 25 with the host's reason.
 */
#include "drive/host_files.h"

#include <system_error>

#include "common/file_input.h"
#include "common/file_output.h"

namespace tamo::drive {

bool readHostFile(const std::filesystem::path& file, size_t maxSize, std::vector<uint8_t>& bytes,
                  std::string& error) {
  FileRead read = readFileLimited(file, maxSize);
  if (!read.bytes) {
    error = read.error;
    bytes.clear();
    return false;
  }
  bytes = std::move(*read.bytes);
  return true;
}

namespace {

// What keeps `path` from being written: the file itself, or its folder; empty when nothing.
std::filesystem::path readOnlyPart(const std::filesystem::path& path) {
  std::error_code ec;
  const auto ownerWrite = [&](const std::filesystem::path& p) {
    // This looks at the owner's write bit, not at what this process may do; a status that cannot
    // be read counts as not writable.
    const auto state = std::filesystem::status(p, ec);
    return !ec && (state.permissions() & std::filesystem::perms::owner_write) !=
                      std::filesystem::perms::none;
  };
  const std::filesystem::path folder =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  // The file comes first, so it is the one named when both are read-only. The folder must be
  // writable even for an existing file.
  if (std::filesystem::exists(path, ec) && !ownerWrite(path)) return path;
  if (!ownerWrite(folder)) return folder;
  return {};
}

}  // namespace

bool hostWritable(const std::filesystem::path& path) {
  return readOnlyPart(path).empty();
}

DriveStatus readOnlyStatus(const std::filesystem::path& path) {
  return status::writeProtected(readOnlyPart(path).string() + " is read-only");
}

DriveStatus writeHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  if (!hostWritable(file)) return readOnlyStatus(file);
  std::string error;
  if (!writeBytesAtomically(file, bytes.data(), bytes.size(), error)) {
    return status::writeError(error);
  }
  return status::ok();
}

DriveStatus writeNewHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  if (!hostWritable(file)) return readOnlyStatus(file);
  std::string error;
  // The write itself reports an existing file, so one that appears after the check above still
  // gives status 63.
  switch (writeNewFileAtomically(file, bytes, error)) {
    case NewFile::kWritten:
      return status::ok();
    case NewFile::kExists:
      return status::fileExists();
    case NewFile::kFailed:
      break;
  }
  return status::writeError(error);
}

}  // namespace tamo::drive

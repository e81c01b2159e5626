#include "drive/host_files.h"

#include <fstream>
#include <system_error>

#include "core/file_output.h"

namespace tamo::drive {

bool readHostFile(const std::filesystem::path& file, size_t maxSize, std::vector<uint8_t>& bytes,
                  std::string& error) {
  std::error_code ec;
  const std::string name = file.string();
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = name + " is not a readable file";
    return false;
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = name + " cannot be read: " + ec.message();
    return false;
  }
  if (size > maxSize) {
    error = name + " has " + std::to_string(size) + " bytes, more than " + std::to_string(maxSize);
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(static_cast<size_t>(size), 0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (!in || in.gcount() != static_cast<std::streamsize>(size) || in.peek() != EOF) {
    error = name + " cannot be read";
    bytes.clear();
    return false;
  }
  return true;
}

bool hostWritable(const std::filesystem::path& path) {
  std::error_code ec;
  const auto ownerWrite = [&](const std::filesystem::path& p) {
    const auto state = std::filesystem::status(p, ec);
    return !ec && (state.permissions() & std::filesystem::perms::owner_write) !=
                      std::filesystem::perms::none;
  };
  const std::filesystem::path folder =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  if (!ownerWrite(folder)) return false;
  return !std::filesystem::exists(path, ec) || ownerWrite(path);
}

DriveStatus writeHostFile(const std::filesystem::path& file, std::span<const uint8_t> bytes,
                          std::string& error) {
  if (!hostWritable(file)) {
    error = file.string() + " is read-only";
    return status::writeProtected();
  }
  if (!writeBytesAtomically(file, bytes.data(), bytes.size(), error)) return status::writeError();
  return status::ok();
}

}  // namespace tamo::drive

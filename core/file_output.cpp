/*
 * Both writers share one sequence: check that the folder exists, let a callback fill a sibling
 * file, then rename that file onto the target. The byte version only supplies the callback.
 */
#include "core/file_output.h"

#include <fstream>
#include <system_error>

namespace tamo {

bool writeFileAtomically(const std::filesystem::path& path,
                         const std::function<bool(const std::filesystem::path&)>& write,
                         std::string& error) {
  std::error_code ec;
  // A bare name such as "a.bin" has an empty parent, so the current folder is tested.
  const std::filesystem::path folder =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "cannot write " + path.string() + ": folder " + folder.string() + " does not exist";
    return false;
  }
  std::filesystem::path temporary = path;
  // Appends to the whole name: "a.prg" becomes "a.prg.tmp".
  temporary += ".tmp";
  if (!write(temporary)) {
    std::filesystem::remove(temporary, ec);
    error = "cannot write " + path.string();
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool writeBytesAtomically(const std::filesystem::path& path, const void* data, size_t size,
                          std::string& error) {
  return writeFileAtomically(
      path,
      [&](const std::filesystem::path& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes what is still buffered, so a late write error shows in the stream state
        // tested next.
        out.close();
        return static_cast<bool>(out);
      },
      error);
}

}  // namespace tamo

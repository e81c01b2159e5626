#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tamo {

// Writes a file through a temporary file in the same folder, renamed into place once
// complete, so a failed write leaves no half-written file. `write` fills the temporary
// file and returns false on failure. On failure returns false with `error` naming the path.
bool writeFileAtomically(const std::filesystem::path& path,
                         const std::function<bool(const std::filesystem::path&)>& write,
                         std::string& error);

// The same for a block of bytes.
bool writeBytesAtomically(const std::filesystem::path& path, const void* data, size_t size,
                          std::string& error);

}  // namespace tamo

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace tamo {

// Every file the program writes goes through here. A regular file, a link or a new name is
// replaced atomically: the bytes go into a temporary file created exclusively (never through a
// link, never over anything already there) in the target's folder and locked while it is
// written, flushed to disk, renamed over the target, and the folder is flushed. A failed write
// removes only that temporary file and leaves any older target untouched. A device or a FIFO
// is written through and stays what it is; any other special file is refused. Paths are used
// as the bytes they hold; nothing is re-encoded.
//
// On failure these return false with `error` naming the path and the system's reason.
bool writeBytesAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                          std::string& error);
bool writeBytesAtomically(const std::filesystem::path& path, const void* data, size_t size,
                          std::string& error);

// Writes a file that must be new: nothing at `path`, whatever it is, is ever replaced.
enum class NewFile { kWritten, kExists, kFailed };
NewFile writeNewFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                               std::string& error);

// Removes the temporary files the writers above left in `folder` when their process died:
// names of their pattern whose target name `isOurs` accepts, regular files that no live
// writer holds locked. Returns how many went.
size_t removeStrayTemporaryFiles(const std::filesystem::path& folder,
                                 const std::function<bool(const std::string&)>& isOurs);

// Whether a write to `path` goes straight through instead of replacing a file: a character
// device, a FIFO, a link to one, or a descriptor the process holds (/dev/stdout, /dev/fd/N).
// Any other file that is not regular (a socket, a block device) is refused by the writers.
bool writtenThrough(const std::filesystem::path& path);

// One member of a set of files written together.
struct FileContent {
  std::filesystem::path path;
  std::span<const uint8_t> bytes;
};

// Writes a set of files all or nothing: every member is written to its temporary file first
// and only when all of them are complete are they renamed into place. When any member fails
// to be written, or a folder stands at a member's name, no file of the set appears and no
// temporary file is left. (A rename itself failing after others succeeded, which the checks
// before it make unlikely, leaves those members replaced; the message names the one that
// failed.)
bool writeFileSetAtomically(std::span<const FileContent> files, std::string& error);

// The names tried, in order, for the temporary file of the target file name `targetName`
// (attempts count from 0). The writers above draw random names; tests pass their own.
using TemporaryNames = std::function<std::string(const std::string& targetName, int attempt)>;
bool writeFileSetAtomically(std::span<const FileContent> files, std::string& error,
                            const TemporaryNames& names);

}  // namespace tamo

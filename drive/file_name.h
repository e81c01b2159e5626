#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tamo::drive {

// A file name as the machine spells it, in PETSCII, without the drive's $A0 padding.
using PetsciiName = std::vector<uint8_t>;

constexpr size_t kNameLength = 16;
constexpr uint8_t kNamePadding = 0xA0;  // shifted space: fills a name to 16 bytes

// What a LOAD or SAVE name asks of the drive: "$" (the directory, with an optional pattern
// after "$0:"), "@0:NAME" (replace), "0:NAME" or ":NAME" (the drive number is dropped).
// Whatever follows a comma (",P,W") or a shifted blank ($A0) is ignored; names are cut to 16
// characters.
struct FileCommand {
  bool directory = false;
  bool replace = false;
  PetsciiName name;  // the file name or pattern; may be empty
};

FileCommand parseFileCommand(std::span<const uint8_t> text);

// The drive's matching: '?' stands for any one character, '*' for the rest of the name.
bool matchesPattern(std::span<const uint8_t> pattern, std::span<const uint8_t> name);
bool hasWildcards(std::span<const uint8_t> name);

// The 16 bytes a directory entry holds: the name padded with $A0.
std::vector<uint8_t> paddedName(std::span<const uint8_t> name);
// A directory entry's name up to its first $A0.
PetsciiName unpaddedName(std::span<const uint8_t> padded);

}  // namespace tamo::drive

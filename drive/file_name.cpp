/*
 * Splits the name given to a LOAD or SAVE into flags and a bare PETSCII name, matches names
 * against wildcard patterns, and converts them to and from the padded directory form. Prefixes are
 * peeled off the front first; what is left is cut at its first comma or $A0, then at 16 bytes. The
 * functions keep no state and compare raw bytes, so shifted and unshifted letters differ.
 */
#include "drive/file_name.h"

#include <algorithm>

namespace tamo::drive {
namespace {

// Drops a leading drive number and colon: "0:NAME" and ":NAME" both give "NAME".
std::span<const uint8_t> withoutDrive(std::span<const uint8_t> text) {
  const auto colon = std::find(text.begin(), text.end(), ':');
  if (colon == text.end()) return text;
  const auto before = static_cast<size_t>(colon - text.begin());
  // Only 0 and 1 count as drive numbers: "8:NAME" and "AB:NAME" keep their colon as part of the
  // name.
  const bool driveNumber = before == 0 || (before == 1 && (text[0] == '0' || text[0] == '1'));
  return driveNumber ? text.subspan(before + 1) : text;
}

// A shifted blank ends a name, as the padding of a directory entry does.
PetsciiName nameOf(std::span<const uint8_t> text) {
  const auto end = std::find_if(text.begin(), text.end(),
                                [](uint8_t c) { return c == ',' || c == kNamePadding; });
  PetsciiName name(text.begin(), end);
  if (name.size() > kNameLength) name.resize(kNameLength);
  return name;
}

}  // namespace

FileCommand parseFileCommand(std::span<const uint8_t> text) {
  FileCommand command;
  if (!text.empty() && text[0] == '$') {
    command.directory = true;
    text = text.subspan(1);
    // "$", "$0" and "$0:PATTERN" / "$:PATTERN"
    if (!text.empty() && (text[0] == '0' || text[0] == '1')) text = text.subspan(1);
    if (!text.empty() && text[0] == ':') {
      text = text.subspan(1);
    } else {
      // Text after "$" or "$0" without a colon is dropped, so "$ABC" gives an empty pattern.
      text = {};
    }
    command.name = nameOf(text);
    return command;
  }
  if (!text.empty() && text[0] == '@') {
    command.replace = true;
    text = text.subspan(1);
  }
  command.name = nameOf(withoutDrive(text));
  return command;
}

bool matchesPattern(std::span<const uint8_t> pattern, std::span<const uint8_t> name) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (i >= name.size()) return false;
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  // Without a '*' the lengths must agree: "AB" does not match "ABC". "AB*" does match "AB", since
  // the star is seen before the length test.
  return pattern.size() == name.size();
}

bool hasWildcards(std::span<const uint8_t> name) {
  return std::any_of(name.begin(), name.end(), [](uint8_t c) { return c == '*' || c == '?'; });
}

std::vector<uint8_t> paddedName(std::span<const uint8_t> name) {
  std::vector<uint8_t> padded(kNameLength, kNamePadding);
  std::copy_n(name.begin(), std::min(name.size(), kNameLength), padded.begin());
  return padded;
}

PetsciiName unpaddedName(std::span<const uint8_t> padded) {
  const auto end = std::find(padded.begin(), padded.end(), kNamePadding);
  return PetsciiName(padded.begin(), end);
}

}  // namespace tamo::drive

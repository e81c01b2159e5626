/*
 * Presents a host folder as a disk by translating file names both ways between PETSCII and the
 * host. HostFolder::catalog scans the folder, keeps one file per stem and stores the paths in
 * files_, whose index becomes the handle that readFile looks up; catalog must therefore run first,
 * and a later call can give an old handle another file. writeFile ignores files_ and looks for the
 * name on the host afresh. Both choose between spellings of the extension in the order of
 * extensionSpellings, so listing and replacing agree on the file.
 */
#include "drive/host_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>
#include <tuple>

#include "drive/host_files.h"

namespace tamo::drive {
namespace {

constexpr std::string_view kExtension = ".prg";
constexpr std::string_view kSafeMarks = " !#&'()+,-.=";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Lower-case digits are refused, because hostFileName writes only capitals.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The disk name a folder's listing shows: its own name in capitals, cut to 16. A folder
// given as "." or "games/.." is named by the folder those stand for.
std::vector<uint8_t> folderDiskName(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path named = std::filesystem::absolute(folder, ec);
  if (ec) named = folder;
  named = named.lexically_normal();
  std::string name = named.filename().string();
  // Normalizing "games/." leaves "games/", whose filename is empty, so the name comes from the
  // parent path. For "/" both are empty and the disk name is all padding.
  if (name.empty()) name = named.parent_path().filename().string();
  PetsciiName petscii;
  for (char c : name) {
    if (petscii.size() == kNameLength) break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool plain = (c >= 'A' && c <= 'Z') || isDigit(static_cast<uint8_t>(c)) || c == ' ';
    // This goes byte by byte: "Games_1" becomes "GAMES-1", and a multi-byte host character gives
    // one '-' per byte.
    petscii.push_back(plain ? static_cast<uint8_t>(c) : '-');
  }
  return paddedName(petscii);
}

// The spellings of ".prg" a program file may have, in the order that picks one when several
// stand for the same name: ".prg" as hostFileName writes it, then the others by byte order.
const std::array<std::string, 8>& extensionSpellings() {
  static const std::array<std::string, 8> spellings = [] {
    std::array<std::string, 8> all;
    for (int mask = 0; mask < 8; ++mask) {
      std::string spelled(kExtension);
      for (int i = 0; i < 3; ++i) {
        // Bit i of the mask capitalizes letter i after the dot: mask 5 gives ".PrG". Mask 0 leaves
        // ".prg" in front, where the sort below does not touch it.
        if ((mask >> i & 1) != 0) spelled[1 + i] = static_cast<char>(spelled[1 + i] - 'a' + 'A');
      }
      all[mask] = spelled;
    }
    std::sort(all.begin() + 1, all.end());
    return all;
  }();
  return spellings;
}

// The position in the preference order, 0 being the best. An extension that is not in the table
// would give 8, but petsciiNameOf has already turned such names away.
size_t spellingRank(std::string_view extension) {
  const auto& spellings = extensionSpellings();
  return static_cast<size_t>(std::find(spellings.begin(), spellings.end(), extension) -
                             spellings.begin());
}

bool isRegularFile(const std::filesystem::path& path) {  // a link to one counts
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string hostFileName(std::span<const uint8_t> name) {
  std::string host;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = name[i];
    if (c >= 0x41 && c <= 0x5A) {
      host += static_cast<char>(c - 0x41 + 'a');
    } else if (c >= 0xC1 && c <= 0xDA) {
      host += static_cast<char>(c - 0xC1 + 'A');
    } else if (isDigit(c) || (kSafeMarks.find(static_cast<char>(c)) != std::string_view::npos &&
                              !(c == '.' && i == 0))) {
      host += static_cast<char>(c);
    } else {
      // The bytes $41 $C2 $2F give "aB%2F.prg". '%' is not among the safe marks, so it becomes %25
      // itself; this keeps an escape distinct from a literal percent sign and lets petsciiNameOf
      // reverse the mapping.
      host += '%';
      host += kHexDigits[c >> 4];
      host += kHexDigits[c & 0xF];
    }
  }
  return host + std::string(kExtension);
}

std::optional<PetsciiName> petsciiNameOf(const std::string& hostName) {
  if (hostName.size() <= kExtension.size()) return std::nullopt;
  const std::string stem = hostName.substr(0, hostName.size() - kExtension.size());
  if (lowerCase(hostName.substr(stem.size())) != kExtension) return std::nullopt;
  PetsciiName name;
  for (size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    if (c >= 'a' && c <= 'z') {
      name.push_back(static_cast<uint8_t>(c - 'a' + 0x41));
    } else if (c >= 'A' && c <= 'Z') {
      name.push_back(static_cast<uint8_t>(c - 'A' + 0xC1));
    } else if (c == '%') {
      // Both hex digits must lie within the stem: "ab%4" is refused.
      if (i + 2 >= stem.size()) return std::nullopt;
      const int high = hexValue(stem[i + 1]);
      const int low = hexValue(stem[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // "%41" decodes to the same byte as 'a'. The comparison after the loop rejects it, since
      // hostFileName writes that byte as a letter.
      name.push_back(static_cast<uint8_t>(high << 4 | low));
      i += 2;
    } else {
      name.push_back(static_cast<uint8_t>(c));
    }
    // A longer name is refused rather than cut, since two files could otherwise share one 16-byte
    // name.
    if (name.size() > kNameLength) return std::nullopt;
  }
  // Only the one spelling hostFileName gives counts, so every file has one name.
  if (name.empty() || hostFileName(name) != stem + std::string(kExtension)) return std::nullopt;
  return name;
}

DriveStatus HostFolder::catalog(Catalog& out) const {
  out = Catalog{};
  // Cleared before the scan can fail, so after a notReady every older handle gives readFile a
  // "file not found".
  files_.clear();
  out.diskName = folderDiskName(folder_);
  out.diskId = {'0', '0', ' ', '2', 'A'};
  std::error_code ec;
  struct Found {
    std::string stem;
    size_t rank;  // of the spelling of ".prg"
    std::filesystem::path path;
    PetsciiName name;
    // Within one stem the preferred spelling sorts first, and that is the entry std::unique keeps.
    bool operator<(const Found& other) const {
      return std::tie(stem, rank) < std::tie(other.stem, other.rank);
    }
  };
  std::vector<Found> found;
  std::filesystem::directory_iterator it(folder_, ec);
  if (ec) return status::notReady();
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return status::notReady();  // a listing with holes would hide programs
    const std::string hostName = it->path().filename().string();
    auto name = petsciiNameOf(hostName);
    if (!name || !isRegularFile(it->path())) continue;
    const size_t stemSize = hostName.size() - kExtension.size();
    found.push_back({hostName.substr(0, stemSize), spellingRank(hostName.substr(stemSize)),
                     it->path(), std::move(*name)});
  }
  std::sort(found.begin(), found.end());
  // One file per name: the one programFile picks, so LOAD reads what SAVE"@0:" replaces.
  found.erase(std::unique(found.begin(), found.end(),
                          [](const Found& a, const Found& b) { return a.stem == b.stem; }),
              found.end());
  for (Found& entry : found) {
    const std::filesystem::path& path = entry.path;
    FileEntry file;
    file.name = std::move(entry.name);
    const auto size = std::filesystem::file_size(path, ec);
    // A block carries 254 data bytes, rounded up: 254 bytes make 1 block, 255 make 2. The cap
    // keeps the count within 16 bits, and a file whose size cannot be read is still listed, with 0
    // blocks.
    file.blocks = static_cast<uint16_t>(ec ? 0 : std::min<uintmax_t>((size + 253) / 254, 0xFFFF));
    // Taken before the push, so it is the index the path is about to get.
    file.handle = files_.size();
    files_.push_back(path);
    out.files.push_back(std::move(file));
  }
  const auto space = std::filesystem::space(folder_, ec);
  // Free space rounds down, as a partial block holds no full one. If the host cannot tell, the
  // listing still succeeds and shows 0.
  out.blocksFree =
      ec ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(space.available / 254, 0xFFFF));
  return status::ok();
}

DriveStatus HostFolder::readFile(const FileEntry& file, std::vector<uint8_t>& out) const {
  if (file.handle >= files_.size()) return status::fileNotFound();
  std::string error;
  // The host's reason is dropped here: the caller gets only status 20, and `out` is left empty.
  if (!readHostFile(files_[file.handle], kMaxProgramFileSize, out, error)) {
    return status::readError(20, 0, 0);
  }
  return status::ok();
}

DriveStatus HostFolder::writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                                  bool replace) {
  if (name.empty()) return status::missingName();
  // A name that is too long shares status 33 with wildcards; it is not cut here.
  if (hasWildcards(name) || name.size() > kNameLength) return status::wildcardInName();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder_, ec)) return status::notReady();
  const std::string spelled = hostFileName(name);
  const std::string stem = spelled.substr(0, spelled.size() - kExtension.size());
  std::filesystem::path taken;  // by anything at all, a link to nothing or a FIFO included
  // Every spelling is tried, because "game.PRG" already occupies the name that "game.prg" would
  // have. Saving beside it would leave two files, of which the listing shows one.
  for (const std::string& extension : extensionSpellings()) {
    const std::filesystem::path file = folder_ / (stem + extension);
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) continue;
    if (replace && isRegularFile(file)) {
      // The file the listing shows under this name; a link stands for the file it names.
      const std::filesystem::path real = std::filesystem::canonical(file, ec);
      // Writing to the resolved path replaces the link's target and leaves the link itself in
      // place.
      return ec ? status::writeError(file.string() + " cannot be resolved: " + ec.message())
                : writeHostFile(real, bytes);
    }
    // The search goes on, since with `replace` a later spelling may still be a regular file: a
    // folder "game.prg" does not keep "game.PRG" from being replaced.
    if (taken.empty()) taken = file;
  }
  if (!taken.empty()) {
    return replace
               ? status::fileExists(taken.string() + " is not a regular file; it is left as it is")
               : status::fileExists();
  }
  // Reached with `replace` set too, when there is nothing to replace. A file that appears after
  // the loop is refused, not overwritten.
  return writeNewHostFile(folder_ / spelled, bytes);
}

}  // namespace tamo::drive

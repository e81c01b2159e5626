// Fuzzing the disk-image reader and writer through the drive service (see fuzz_target.h).

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "drive/d64_image.h"
#include "drive/directory_listing.h"
#include "drive/drive.h"
#include "drive/host_folder.h"
#include "drive/program_file.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {
namespace {

static_assert(std::size(drive::kD64Sizes) == 6);
constexpr size_t kBamOffset = 357 * drive::kSectorSize;

// The image as a medium, without a host file behind it (and without a copy of it: copies of
// big blocks cost the fuzzer most of its time).
class MemoryDisk final : public drive::Medium {
 public:
  explicit MemoryDisk(drive::D64Image& image) : image_(image) {}
  drive::DriveStatus catalog(drive::Catalog& out) const override { return image_.catalog(out); }
  drive::DriveStatus readFile(const drive::FileEntry& file,
                              std::vector<uint8_t>& out) const override {
    return image_.readFile(file, out);
  }
  drive::DriveStatus writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                               bool replace) override {
    return image_.writeFile(name, bytes, replace);
  }
  std::string description() const override { return "fuzz"; }

 private:
  drive::D64Image& image_;
};

void check(bool condition) {
  if (!condition) std::abort();
}

bool safeHostName(const std::string& name) {
  if (name.empty() || name[0] == '.' || !name.ends_with(".prg")) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

// The bytes as a program file, as a PETSCII name and as a host file's name: the program is
// inspected, and the name mapping keeps its promises both ways.
void fuzzProgramAndNames(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (const auto start = drive::inspectProgram(bytes)) {
    check(start->basic || !start->sysAddress);
  }
  const auto name = bytes.first(std::min(size, drive::kNameLength));
  if (!name.empty()) {  // a save without a name is refused before the mapping
    const std::string host = drive::hostFileName(name);
    check(safeHostName(host));
    const auto back = drive::petsciiNameOf(host);
    check(back && std::ranges::equal(*back, name));
  }

  const std::string hostName(reinterpret_cast<const char*>(data), size);
  if (const auto petscii = drive::petsciiNameOf(hostName)) {
    check(!petscii->empty() && petscii->size() <= drive::kNameLength);
    // The one spelling of the name, but for the case of ".prg".
    const std::string spelled = drive::hostFileName(*petscii);
    check(spelled.size() == hostName.size() && safeHostName(spelled));
    check(std::equal(spelled.begin(), spelled.end() - 4, hostName.begin()));
  }
}

// A replace that succeeds changes that file only: every other file of `catalog` (as the image
// was, files saved since then may follow them) reads as before, and the image still takes a
// further save (its BAM still agrees with its chains).
void replaceKeepsTheOthers(drive::D64Image& image, const drive::Catalog& catalog,
                           const std::vector<std::optional<std::vector<uint8_t>>>& contents) {
  const drive::PetsciiName& name = catalog.files[0].name;
  if (name.empty() || name.size() > drive::kNameLength || drive::hasWildcards(name) ||
      std::ranges::find(name, ',') != name.end()) {
    return;
  }
  const std::vector<uint8_t> program = {0x01, 0x08, 9, 8, 7};
  if (!image.writeFile(name, program, true).ok()) return;
  drive::Catalog after;
  check(image.catalog(after).ok());
  // Entries stay where they are in the directory (a file saved since may have taken a slot
  // in front of them).
  auto now = [&](const drive::FileEntry& file) {
    const auto found = std::ranges::find(after.files, file.handle, &drive::FileEntry::handle);
    check(found != after.files.end());
    std::vector<uint8_t> content;
    check(image.readFile(*found, content).ok());
    return content;
  };
  check(now(catalog.files[0]) == program);
  for (size_t i = 1; i < catalog.files.size(); ++i) {
    if (contents[i]) check(now(catalog.files[i]) == *contents[i]);
  }
  check(image.writeFile(std::vector<uint8_t>{'N', 'E', 'X', 'T'}, program, false).code != 71);
}

}  // namespace

int fuzzDiskImage(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if ((data[0] & 4) != 0) {
    fuzzProgramAndNames(data + 1, size - 1);
    return 0;
  }
  const size_t sizeIndex =
      ((data[0] & 3) + ((data[0] & 8) != 0 ? 4 : 0)) % std::size(drive::kD64Sizes);
  // One buffer per size, used again and again: a fresh block of this size costs the fuzzer
  // more than all the parsing.
  static std::vector<uint8_t> buffers[std::size(drive::kD64Sizes)];
  std::vector<uint8_t> bytes = std::move(buffers[sizeIndex]);
  bytes.assign(drive::kD64Sizes[sizeIndex], 0);
  for (size_t i = 1; i < size; ++i) bytes[(kBamOffset + i - 1) % bytes.size()] = data[i];
  std::string error;
  auto image = drive::D64Image::fromBytes(std::move(bytes), error);
  check(image.has_value());

  drive::Catalog catalog;
  std::vector<std::optional<std::vector<uint8_t>>> contents;  // by directory entry
  if (image->catalog(catalog).ok()) {
    check(!drive::directoryListing(catalog, {}).empty());
    for (const drive::FileEntry& file : catalog.files) {
      std::vector<uint8_t> content;
      contents.emplace_back();
      if (image->readFile(file, content).ok()) {
        drive::inspectProgram(content);
        contents.back() = std::move(content);
      }
    }
  }

  drive::Drive drive;
  drive.attachMedium(std::make_unique<MemoryDisk>(*image));  // last to use the image
  for (const drive::FileEntry& file : catalog.files) drive.load(file.name);
  const std::vector<uint8_t> name = {'F', 'U', 'Z', 'Z'};
  const std::vector<uint8_t> program = {0x01, 0x08, 1, 2, 3, 4, 5};
  const drive::DriveStatus saved = drive.save(name, program);
  const drive::LoadReply loaded = drive.load(name);
  // A save that reports success is found again, byte for byte.
  if (saved.ok()) check(loaded.status.ok() && loaded.bytes == program);
  drive.load(std::vector<uint8_t>{'$'});
  drive.detach();
  // Last, on the image as the saves above left it (a plain save keeps every file too).
  if (!catalog.files.empty()) replaceKeepsTheOthers(*image, catalog, contents);
  buffers[sizeIndex] = std::move(*image).takeBytes();
  return 0;
}

}  // namespace tamo::fuzz

// Fuzzing the disk-image reader and writer through the drive service (see fuzz_target.h).

#include <cstdlib>
#include <memory>
#include <vector>

#include "drive/d64_image.h"
#include "drive/directory_listing.h"
#include "drive/drive.h"
#include "drive/program_file.h"
#include "tests/fuzz/fuzz_target.h"

namespace tamo::fuzz {
namespace {

constexpr size_t kSizes[] = {drive::kD64Size35, drive::kD64Size35WithErrors, drive::kD64Size40,
                             drive::kD64Size40WithErrors};
constexpr size_t kBamOffset = 357 * drive::kSectorSize;

// The image as a medium, without a host file behind it.
class MemoryDisk final : public drive::Medium {
 public:
  explicit MemoryDisk(drive::D64Image image) : image_(std::move(image)) {}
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
  drive::D64Image image_;
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int fuzzDiskImage(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> bytes(kSizes[data[0] & 3], 0);
  for (size_t i = 1; i < size; ++i) bytes[(kBamOffset + i - 1) % bytes.size()] = data[i];
  std::string error;
  auto image = drive::D64Image::fromBytes(std::move(bytes), error);
  check(image.has_value());

  drive::Catalog catalog;
  if (image->catalog(catalog).ok()) {
    check(!drive::directoryListing(catalog, {}).empty());
    for (const drive::FileEntry& file : catalog.files) {
      std::vector<uint8_t> content;
      if (image->readFile(file, content).ok()) drive::inspectProgram(content);
    }
  }

  drive::Drive drive;
  drive.attachMedium(std::make_unique<MemoryDisk>(*image));
  for (const drive::FileEntry& file : catalog.files) drive.load(file.name);
  const std::vector<uint8_t> name = {'F', 'U', 'Z', 'Z'};
  const std::vector<uint8_t> program = {0x01, 0x08, 1, 2, 3, 4, 5};
  const drive::DriveStatus saved = drive.save(name, program);
  const drive::LoadReply loaded = drive.load(name);
  // A save that reports success is found again, byte for byte.
  if (saved.ok()) check(loaded.status.ok() && loaded.bytes == program);
  drive.load(std::vector<uint8_t>{'$'});
  return 0;
}

}  // namespace tamo::fuzz

/*
 * Reads and writes a D64 disk image held as one byte vector, where a track and sector become an
 * offset by adding up the sectors of the tracks before. `catalog` lists the directory and gives
 * out handles; `readFile` takes a handle back and follows that file's sector links. `writeFile`
 * passes the image to a `D64Writer`, which checks directory, BAM and file chains, then frees a
 * replaced file, allocates sectors, writes the data and fills in the directory entry. Reading and
 * checking share two chain walkers, which stop at a sector met twice.
 */
#include "drive/d64_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <string>
#include <utility>

namespace tamo::drive {
namespace {

// Size of the walkers' `seen` vectors, so it must cover the largest image `fromBytes` accepts: 683
// sectors on 35 tracks, 768 on 40, 802 on 42.
constexpr int kMostSectors = 802;  // on 42 tracks
constexpr size_t kEntriesPerSector = 8;
constexpr size_t kEntrySize = 32;
// A 256-byte sector less the two link bytes at its start.
constexpr size_t kDataPerBlock = 254;
constexpr int kDataInterleave = 10;
constexpr int kDirectoryInterleave = 3;

// Offsets in the BAM sector (18/0).
constexpr size_t kBamEntries = 4;
constexpr size_t kBamDiskName = 0x90;
constexpr size_t kBamDiskId = 0xA2;

// Offsets in a directory entry.
constexpr size_t kEntryType = 2;
constexpr size_t kEntryTrack = 3;
constexpr size_t kEntrySector = 4;
constexpr size_t kEntryName = 5;
constexpr size_t kEntryBlocks = 30;

// Error bytes 0 and 1 mean a good sector; 2-11 are the drive's read errors 20-29.
uint8_t readErrorCode(uint8_t errorByte) {
  if (errorByte <= 1) return 0;
  if (errorByte <= 11) return static_cast<uint8_t>(errorByte + 18);
  return 74;
}

// Tracks in the order the 1541 fills them: nearest to the directory first.
std::vector<int> allocationOrder() {
  // Works outward on both sides, so the order begins 17, 19, 16, 20. Starting at distance 1 leaves
  // out the directory track, which therefore receives no file data.
  std::vector<int> order;
  for (int distance = 1; distance < kBamTracks; ++distance) {
    if (kDirectoryTrack - distance >= 1) order.push_back(kDirectoryTrack - distance);
    if (kDirectoryTrack + distance <= kBamTracks) order.push_back(kDirectoryTrack + distance);
  }
  return order;
}

// Calls visit(track, sector) for each sector of the directory chain, in order.
template <typename Visit>
DriveStatus walkDirectory(const D64Image& image, Visit&& visit) {
  // Links are followed without a look at the error bytes; a visitor that minds them checks the
  // sector itself, as `catalog` does. Track 0 in the BAM's link means an empty directory: nothing
  // is visited and the result is ok.
  std::vector<bool> seen(kMostSectors, false);
  const auto bam = image.sector(kDirectoryTrack, 0);
  int track = bam[0];
  int sector = bam[1];
  while (track != 0) {
    if (!image.validSector(track, sector)) return status::illegalTrackOrSector(track, sector);
    const size_t index = image.indexOf(track, sector);
    if (seen[index]) return status::directoryError();  // a directory that never ends
    seen[index] = true;
    if (DriveStatus status = visit(track, sector); !status.ok()) return status;
    const auto data = image.sector(track, sector);
    track = data[0];
    sector = data[1];
  }
  return status::ok();
}

}  // namespace

// There is no range check: track 0 would count as 21 sectors and track 99 as 17, so `validSector`
// tests the track first.
int sectorsPerTrack(int track) {
  if (track <= 17) return 21;
  if (track <= 24) return 19;
  if (track <= 30) return 18;
  return 17;
}

std::string d64SizesText() {
  std::string text;
  for (size_t i = 0; i < std::size(kD64Sizes); ++i) {
    // The last separator is " or ", so three sizes would read "a, b or c".
    if (i != 0) text += i + 1 == std::size(kD64Sizes) ? " or " : ", ";
    text += std::to_string(kD64Sizes[i]);
  }
  return text;
}

D64Image::D64Image(std::vector<uint8_t> bytes, int tracks, bool errorBytes)
    : bytes_(std::move(bytes)), tracks_(tracks), errorBytes_(errorBytes) {}

// The size alone decides the layout: 35 tracks have 683 sectors, which makes 683 * 256 = 174848
// bytes, or 683 * 257 = 175531 with one error byte for each sector. `bytes` is moved from only on
// a match, so the message below can still give its size.
std::optional<D64Image> D64Image::fromBytes(std::vector<uint8_t> bytes, std::string& error) {
  for (const int tracks : {35, 40, 42}) {
    size_t sectors = 0;
    for (int track = 1; track <= tracks; ++track) sectors += sectorsPerTrack(track);
    if (bytes.size() == sectors * kSectorSize) return D64Image(std::move(bytes), tracks, false);
    if (bytes.size() == sectors * (kSectorSize + 1)) {
      return D64Image(std::move(bytes), tracks, true);
    }
  }
  error = "has " + std::to_string(bytes.size()) + " bytes; a D64 image has " + d64SizesText();
  return std::nullopt;
}

D64Image D64Image::formatted(std::span<const uint8_t> diskName, std::span<const uint8_t> id) {
  D64Image image(std::vector<uint8_t>(kD64Size35, 0), 35, false);
  auto bam = image.mutableSector(kDirectoryTrack, 0);
  bam[0] = kDirectoryTrack;
  bam[1] = 1;
  bam[2] = 'A';
  for (int track = 1; track <= kBamTracks; ++track) {
    const int sectors = sectorsPerTrack(track);
    // One bit for each sector, set while it is free: 21 sectors give 0x1FFFFF, stored as FF FF 1F
    // after the free count.
    const uint32_t bits = (1u << sectors) - 1;
    uint8_t* entry = &bam[kBamEntries + 4 * (track - 1)];
    entry[0] = static_cast<uint8_t>(sectors);
    entry[1] = bits & 0xFF;
    entry[2] = (bits >> 8) & 0xFF;
    entry[3] = (bits >> 16) & 0xFF;
  }
  // 18/0 and 18/1 are in use.
  uint8_t* directoryEntry = &bam[kBamEntries + 4 * (kDirectoryTrack - 1)];
  // Count and bitmap must change together, or `checkBam` would refuse the disk: track 18 goes from
  // 19 free with FF FF 07 to 17 free with FC FF 07.
  directoryEntry[0] -= 2;
  directoryEntry[1] &= ~0x03;
  // The padding goes in first, so the gaps between the name, the id and the "2A" keep it.
  std::fill(bam.begin() + kBamDiskName, bam.begin() + 0xAB, kNamePadding);
  const auto name = paddedName(diskName);
  std::copy(name.begin(), name.end(), bam.begin() + kBamDiskName);
  for (size_t i = 0; i < 2; ++i) bam[kBamDiskId + i] = i < id.size() ? id[i] : '0';
  bam[kBamDiskId + 3] = '2';
  bam[kBamDiskId + 4] = 'A';
  // The track byte stays 0, which ends the directory chain here with its eight slots empty.
  image.mutableSector(kDirectoryTrack, 1)[1] = 0xFF;
  return image;
}

bool D64Image::validSector(int track, int sector) const {
  return track >= 1 && track <= tracks_ && sector >= 0 && sector < sectorsPerTrack(track);
}

// Sector 0 of the track after the last would be the first one past the end, so its index is the
// number of sectors.
size_t D64Image::sectorCount() const {
  return indexOf(tracks_ + 1, 0);
}

// Sector 18/0 has index 17 * 21 = 357. Nothing is checked here, so a track and sector from a link
// must pass `validSector` first.
size_t D64Image::indexOf(int track, int sector) const {
  size_t index = 0;
  for (int t = 1; t < track; ++t) index += static_cast<size_t>(sectorsPerTrack(t));
  return index + static_cast<size_t>(sector);
}

// The result is a view into the image's own bytes, not a copy, and it shows later writes to that
// sector.
std::span<const uint8_t, kSectorSize> D64Image::sector(int track, int sector) const {
  return std::span<const uint8_t, kSectorSize>(&bytes_[indexOf(track, sector) * kSectorSize],
                                               kSectorSize);
}

std::span<uint8_t, kSectorSize> D64Image::mutableSector(int track, int sector) {
  return mutableSectorAt(indexOf(track, sector));
}

// The error byte is reset when the span is handed out, whether or not anything is then written.
// Code that only looks at a sector must use `sector` instead.
std::span<uint8_t, kSectorSize> D64Image::mutableSectorAt(size_t index) {
  // A sector written anew reads without error.
  if (errorBytes_) bytes_[sectorCount() * kSectorSize + index] = 1;
  return std::span<uint8_t, kSectorSize>(&bytes_[index * kSectorSize], kSectorSize);
}

// The error bytes follow the last sector, one each in index order. The position is checked first
// because it is used to find that byte.
DriveStatus D64Image::checkReadable(int track, int sector) const {
  if (!validSector(track, sector)) return status::illegalTrackOrSector(track, sector);
  if (!errorBytes_) return status::ok();
  const uint8_t code = readErrorCode(bytes_[sectorCount() * kSectorSize + indexOf(track, sector)]);
  if (code != 0) return status::readError(code, track, sector);
  return status::ok();
}

// `out` is emptied first; after an error in the middle of the directory it keeps the files listed
// up to there.
DriveStatus D64Image::catalog(Catalog& out) const {
  out = Catalog{};
  if (DriveStatus status = checkReadable(kDirectoryTrack, 0); !status.ok()) return status;
  const auto bam = sector(kDirectoryTrack, 0);
  out.diskName.assign(bam.begin() + kBamDiskName, bam.begin() + kBamDiskName + kNameLength);
  out.diskId.assign(bam.begin() + kBamDiskId, bam.begin() + kBamDiskId + 5);
  for (int track = 1; track <= kBamTracks; ++track) {
    // Only tracks with a BAM entry count, so tracks 36 and up add nothing, and free sectors of the
    // directory track are left out because files cannot use them.
    if (track != kDirectoryTrack) out.blocksFree += bam[kBamEntries + 4 * (track - 1)];
  }
  return walkDirectory(*this, [&](int track, int sectorNumber) {
    if (DriveStatus status = checkReadable(track, sectorNumber); !status.ok()) return status;
    const auto data = sector(track, sectorNumber);
    for (size_t slot = 0; slot < kEntriesPerSector; ++slot) {
      const uint8_t* entry = &data[slot * kEntrySize];
      if (entry[kEntryType] == 0) continue;  // never used, or scratched
      FileEntry file;
      file.name = unpaddedName(std::span(entry + kEntryName, kNameLength));
      file.typeByte = entry[kEntryType];
      file.blocks = static_cast<uint16_t>(entry[kEntryBlocks] | entry[kEntryBlocks + 1] << 8);
      // The handle names the slot's place on the disk: slot 2 of sector 18/1 is 358 * 8 + 2 =
      // 2866. Dividing by 8 gives back the sector index, and the remainder is the slot.
      file.handle = indexOf(track, sectorNumber) * kEntriesPerSector + slot;
      out.files.push_back(std::move(file));
    }
    return status::ok();
  });
}

namespace {

// Follows a file's sector chain from (track, sector), calling take(track, sector, data) for
// each sector with the data bytes it holds. Stops with an error at a link outside the disk
// or a sector met twice.
template <typename Take>
DriveStatus followChain(const D64Image& image, int track, int sector, Take&& take) {
  // A start on track 0 fails the first check, so callers that allow an entry without a chain must
  // skip it themselves.
  std::vector<bool> seen(kMostSectors, false);
  for (;;) {
    if (!image.validSector(track, sector)) return status::illegalTrackOrSector(track, sector);
    const auto data = image.sector(track, sector);
    const size_t index = image.indexOf(track, sector);
    if (seen[index]) return status::illegalTrackOrSector(track, sector);
    seen[index] = true;
    const int nextTrack = data[0];
    const int nextSector = data[1];
    if (nextTrack == 0) {
      // In the last sector the second byte is the position of the last byte used.
      const size_t used = nextSector >= 2 ? static_cast<size_t>(nextSector) - 1 : 0;
      return take(track, sector, data.subspan(2, used));
    }
    if (DriveStatus status = take(track, sector, data.subspan(2)); !status.ok()) return status;
    track = nextTrack;
    sector = nextSector;
  }
}

}  // namespace

DriveStatus D64Image::readFile(const FileEntry& file, std::vector<uint8_t>& out) const {
  out.clear();
  const size_t directoryIndex = file.handle / kEntriesPerSector;
  // A handle past the end of the image is refused before it is turned into an offset.
  if (directoryIndex >= sectorCount()) return status::fileNotFound();
  const uint8_t* entry =
      &bytes_[directoryIndex * kSectorSize + (file.handle % kEntriesPerSector) * kEntrySize];
  // The chain's start comes from the directory slot as it is now, not from `file`. On an error,
  // `out` keeps the data read before the bad sector.
  return followChain(*this, entry[kEntryTrack], entry[kEntrySector],
                     [&](int track, int sector, std::span<const uint8_t> data) {
                       if (DriveStatus status = checkReadable(track, sector); !status.ok()) {
                         return status;
                       }
                       out.insert(out.end(), data.begin(), data.end());
                       return status::ok();
                     });
}

// Writes one file into an image, in place: every refusal comes before the first change.
class D64Writer {
 public:
  // A writer serves one write: `check` appends to `directory_` and sets `existing_` without
  // clearing them, so `writeFile` makes a new writer each time.
  explicit D64Writer(D64Image& image) : image_(image) {}

  // What refuses a write before anything is changed: the directory, the BAM and every chain
  // must hold together, and a plain save needs a new name. Changes nothing in the image.
  DriveStatus check(std::span<const uint8_t> name, bool replace) {
    if (DriveStatus status = image_.catalog(catalog_); !status.ok()) return status;
    // The catalog comes first because `checkBam` follows the chains of the files in it.
    if (DriveStatus status = checkBam(catalog_); !status.ok()) return status;
    for (const FileEntry& file : catalog_.files) {
      if (std::ranges::equal(file.name, name)) {
        // The first match in directory order is the one replaced. The pointer stays good because
        // `catalog_` is not filled again during the write.
        existing_ = &file;
        break;
      }
    }
    if (existing_ != nullptr && !replace) return status::fileExists();
    return status::ok();
  }

  DriveStatus write(std::span<const uint8_t> name, std::span<const uint8_t> bytes, bool replace) {
    if (DriveStatus status = check(name, replace); !status.ok()) return status;
    const FileEntry* existing = existing_;
    // Every refusal comes before the first change: the image is written in place.
    const size_t blocks = std::max<size_t>(1, (bytes.size() + kDataPerBlock - 1) / kDataPerBlock);
    // The block count above rounds up: 254 bytes need one block, 255 need two, and an empty file
    // still takes one.
    size_t available = freeDataBlocks();
    if (existing != nullptr) {
      const uint8_t* old = entryRead(existing->handle);
      // A replaced file gives its own sectors back, so they count as available. This pass also
      // proves that the chain can be followed, before `freeChain` changes the BAM.
      DriveStatus status = followChain(image_, old[kEntryTrack], old[kEntrySector],
                                       [&](int track, int, std::span<const uint8_t>) {
                                         if (track <= kBamTracks) ++available;  // freed below
                                         return status::ok();
                                       });
      if (!status.ok()) return status;
    } else if (!directoryHasRoom()) {
      return status::diskFull();
    }
    // Last refusal before the first change. The steps below repeat walks and searches that have
    // already succeeded, and `allocateDataSector` cannot run out of sectors.
    if (blocks > available) return status::diskFull();

    uint8_t* entry = nullptr;
    if (existing != nullptr) {
      entry = entryOf(existing->handle);
      if (DriveStatus status = freeChain(entry[kEntryTrack], entry[kEntrySector]); !status.ok()) {
        return status;
      }
    } else if (DriveStatus status = freeEntry(entry); !status.ok()) {
      return status;
    }

    std::vector<std::pair<int, int>> chain;
    // The whole chain is allocated before any data is written, because each sector stores the
    // position of the next.
    for (size_t i = 0; i < blocks; ++i) chain.push_back(allocateDataSector());
    for (size_t i = 0; i < blocks; ++i) {
      auto data = image_.mutableSector(chain[i].first, chain[i].second);
      std::fill(data.begin(), data.end(), 0);
      const size_t offset = i * kDataPerBlock;
      // 300 bytes make two blocks: 254 bytes, then the remaining 46 from offset 254. The last
      // sector then gets 46 + 1 = 47 as its second byte, which `followChain` turns back into 46.
      const size_t count = std::min(kDataPerBlock, bytes.size() - std::min(offset, bytes.size()));
      std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(std::min(offset, bytes.size())), count,
                  data.begin() + 2);
      if (i + 1 < blocks) {
        data[0] = static_cast<uint8_t>(chain[i + 1].first);
        data[1] = static_cast<uint8_t>(chain[i + 1].second);
      } else {
        data[0] = 0;
        data[1] = static_cast<uint8_t>(count + 1);
      }
    }
    // Bytes 0 and 1 of the slot are left alone: in a sector's first slot they are the link to the
    // next directory sector.
    entry[kEntryType] = kClosedProgram;
    entry[kEntryTrack] = static_cast<uint8_t>(chain[0].first);
    entry[kEntrySector] = static_cast<uint8_t>(chain[0].second);
    const auto padded = paddedName(name);
    std::copy(padded.begin(), padded.end(), entry + kEntryName);
    std::fill(entry + kEntryName + kNameLength, entry + kEntryBlocks, 0);
    // Low byte first, as `catalog` reads it: 300 blocks are stored as 44 and 1.
    entry[kEntryBlocks] = static_cast<uint8_t>(blocks & 0xFF);
    entry[kEntryBlocks + 1] = static_cast<uint8_t>(blocks >> 8);
    return status::ok();
  }

 private:
  // For reading: leaves the image as it is (a sector written anew loses its error byte).
  const uint8_t* bamEntryRead(int track) const {
    return &image_.sector(kDirectoryTrack, 0)[kBamEntries + 4 * (track - 1)];
  }
  // `track` must not exceed `kBamTracks`: track 36 would land at 4 + 4 * 35 = 0x90, on the disk
  // name. This is why callers with tracks from a chain compare first.
  uint8_t* bamEntry(int track) {
    return &image_.mutableSector(kDirectoryTrack, 0)[kBamEntries + 4 * (track - 1)];
  }
  // A set bit means free. Sector 10 is bit 2 of the entry's third byte, as byte 0 holds the free
  // count.
  bool isFree(int track, int sector) const {
    return (bamEntryRead(track)[1 + sector / 8] >> (sector % 8)) & 1;
  }
  // Call it for a free sector only: the count drops even if the bit was already clear, and count
  // and bitmap would then disagree.
  void setUsed(int track, int sector) {
    uint8_t* entry = bamEntry(track);
    entry[1 + sector / 8] &= static_cast<uint8_t>(~(1 << (sector % 8)));
    --entry[0];
  }
  // The reverse of `setUsed`, for a sector now in use; otherwise the count would rise without a
  // new bit.
  void setFree(int track, int sector) {
    uint8_t* entry = bamEntry(track);
    entry[1 + sector / 8] |= static_cast<uint8_t>(1 << (sector % 8));
    ++entry[0];
  }

  const uint8_t* entryRead(size_t handle) const {
    return &image_.bytes()[(handle / kEntriesPerSector) * kSectorSize +
                           (handle % kEntriesPerSector) * kEntrySize];
  }
  // Goes through `mutableSectorAt`, so it also resets the directory sector's error byte; the
  // checks use `entryRead`.
  uint8_t* entryOf(size_t handle) {
    return &image_.mutableSectorAt(handle /
                                   kEntriesPerSector)[(handle % kEntriesPerSector) * kEntrySize];
  }

  // The BAM must agree with itself and with every sector in use; otherwise writing could
  // overwrite a file, so nothing is written.
  DriveStatus checkBam(const Catalog& catalog) {
    for (int track = 1; track <= kBamTracks; ++track) {
      const uint8_t* entry = bamEntryRead(track);
      const uint32_t bits = entry[1] | entry[2] << 8 | entry[3] << 16;
      // Bits beyond the track's last sector would offer sectors that do not exist: track 18 may
      // use bits 0 to 18 only.
      if (bits >> sectorsPerTrack(track) != 0) return status::directoryError();
      if (std::popcount(bits) != entry[0]) return status::directoryError();
    }
    DriveStatus status = walkDirectory(image_, [&](int track, int sector) {
      // Besides checking the chain, this walk notes its sectors for `directoryHasRoom` and
      // `freeEntry`.
      directory_.emplace_back(track, sector);
      return status::ok();
    });
    if (!status.ok()) return status;
    std::vector<std::pair<int, int>> used = directory_;
    used.emplace_back(kDirectoryTrack, 0);
    // Every sector belongs to one chain at most, and the directory track to the directory:
    // a chain running into another file or through the directory would be overwritten or
    // freed by a write.
    std::vector<bool> claimed(image_.sectorCount(), false);
    // The BAM and directory sectors are claimed before any file, so a file chain that reaches one
    // of them is refused.
    for (const auto& [track, sector] : used) claimed[image_.indexOf(track, sector)] = true;
    for (const FileEntry& file : catalog.files) {
      const uint8_t* entry = entryRead(file.handle);
      // Such an entry has no sectors to claim, and following track 0 would fail the whole check.
      if ((file.typeByte & kTypeMask) == 0 && entry[kEntryTrack] == 0) continue;
      status = followChain(image_, entry[kEntryTrack], entry[kEntrySector],
                           [&](int track, int sector, std::span<const uint8_t>) {
                             const size_t index = image_.indexOf(track, sector);
                             if (track == kDirectoryTrack || claimed[index]) {
                               return status::directoryError(static_cast<uint8_t>(track),
                                                             static_cast<uint8_t>(sector));
                             }
                             claimed[index] = true;
                             used.emplace_back(track, sector);
                             return status::ok();
                           });
      if (!status.ok()) return status;
    }
    // Only sectors in use but marked free are refused. One marked used that belongs to no chain
    // passes, since it costs space but cannot lead to an overwrite.
    for (const auto& [track, sector] : used) {
      if (track <= kBamTracks && isFree(track, sector)) return status::directoryError();
    }
    return status::ok();
  }

  DriveStatus freeChain(int track, int sector) {
    // The sectors are gathered first and freed after the whole chain has been followed, so a
    // broken chain frees nothing.
    std::vector<std::pair<int, int>> sectors;
    DriveStatus status =
        followChain(image_, track, sector, [&](int t, int s, std::span<const uint8_t>) {
          sectors.emplace_back(t, s);
          return status::ok();
        });
    if (!status.ok()) return status;
    for (const auto& [t, s] : sectors) {
      if (t <= kBamTracks) setFree(t, s);
    }
    return status::ok();
  }

  // A directory slot never used or scratched; extends the directory by a sector on track 18
  // when every slot is taken.
  // A slot never used or scratched, or a free sector on track 18 for one more.
  bool directoryHasRoom() const {
    // Answers ahead of time whether `freeEntry` will succeed, using read access only, so a refused
    // write leaves the error bytes as they were.
    for (const auto& [track, sector] : directory_) {
      const auto data = image_.sector(track, sector);
      for (size_t slot = 0; slot < kEntriesPerSector; ++slot) {
        if (data[slot * kEntrySize + kEntryType] == 0) return true;
      }
    }
    // `freeEntry` tries these same sectors in another order; here it matters only whether one is
    // free.
    for (int sector = 0; sector < sectorsPerTrack(kDirectoryTrack); ++sector) {
      if (isFree(kDirectoryTrack, sector)) return true;
    }
    return false;
  }

  // Points `entry` at a slot inside the image. `directory_` must have been filled by `checkBam`,
  // or existing slots would be missed.
  DriveStatus freeEntry(uint8_t*& entry) {
    for (const auto& [track, sector] : directory_) {
      auto data = image_.mutableSector(track, sector);
      for (size_t slot = 0; slot < kEntriesPerSector; ++slot) {
        if (data[slot * kEntrySize + kEntryType] == 0) {
          entry = &data[slot * kEntrySize];
          return status::ok();
        }
      }
    }
    const int sectors = sectorsPerTrack(kDirectoryTrack);
    const int last = directory_.empty() ? 0 : directory_.back().second;
    for (int step = 0; step < sectors; ++step) {
      // With the directory ending at 18/1, the search begins at sector 1 + 3 = 4 and goes on one
      // by one, wrapping after 18.
      const int candidate = (last + kDirectoryInterleave + step) % sectors;
      if (!isFree(kDirectoryTrack, candidate)) continue;
      setUsed(kDirectoryTrack, candidate);
      auto fresh = image_.mutableSector(kDirectoryTrack, candidate);
      std::fill(fresh.begin(), fresh.end(), 0);
      // Track 0 with 0xFF marks the new end of the chain; the zeroed type bytes leave its eight
      // slots unused.
      fresh[1] = 0xFF;
      // The new sector is reached from the BAM when the directory had none, otherwise from the
      // sector that was last.
      if (directory_.empty()) {
        auto bam = image_.mutableSector(kDirectoryTrack, 0);
        bam[0] = kDirectoryTrack;
        bam[1] = static_cast<uint8_t>(candidate);
      } else {
        auto previous = image_.mutableSector(directory_.back().first, directory_.back().second);
        previous[0] = kDirectoryTrack;
        previous[1] = static_cast<uint8_t>(candidate);
      }
      directory_.emplace_back(kDirectoryTrack, candidate);
      entry = &fresh[0];
      return status::ok();
    }
    return status::diskFull();
  }

  // The counts can be added up as they are because `checkBam` has matched each one with its
  // bitmap.
  size_t freeDataBlocks() {
    size_t free = 0;
    for (int track = 1; track <= kBamTracks; ++track) {
      if (track != kDirectoryTrack) free += bamEntryRead(track)[0];
    }
    return free;
  }

  // The next free sector, nearest the directory track first, 10 sectors on from the last.
  std::pair<int, int> allocateDataSector() {
    static const std::vector<int> order = allocationOrder();
    for (int track : order) {
      if (bamEntryRead(track)[0] == 0) continue;
      const int sectors = sectorsPerTrack(track);
      // On an empty track 17 the sectors come out as 0, 10, 20, 9, 19, 8. A track other than the
      // last one used starts at sector 0.
      const int start = track == track_ ? (sector_ + kDataInterleave) % sectors : 0;
      for (int step = 0; step < sectors; ++step) {
        const int candidate = (start + step) % sectors;
        if (isFree(track, candidate)) {
          setUsed(track, candidate);
          track_ = track;
          sector_ = candidate;
          return {track, candidate};
        }
      }
    }
    return {0, 0};  // not reached: the free count was checked first
  }

  D64Image& image_;
  Catalog catalog_;
  const FileEntry* existing_ = nullptr;  // in catalog_
  // In chain order, so the back is the sector a new one is linked from.
  std::vector<std::pair<int, int>> directory_;
  // Last sector allocated. Track 0 matches no real track, so the first allocation starts at sector
  // 0.
  int track_ = 0;
  int sector_ = 0;
};

// The name is checked before the disk is looked at. A name that is too long gets the same status
// as one with wildcards.
DriveStatus D64Image::writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                                bool replace) {
  if (name.empty()) return status::missingName();
  if (hasWildcards(name) || name.size() > kNameLength) return status::wildcardInName();
  return D64Writer(*this).write(name, bytes, replace);
}

}  // namespace tamo::drive

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drive/medium.h"

namespace tamo::drive {

constexpr size_t kSectorSize = 256;
constexpr uint8_t kDirectoryTrack = 18;
constexpr uint8_t kBamTracks = 35;  // the 1541's BAM covers tracks 1-35

// The image sizes a D64 file may have: 35, 40 or 42 tracks, each with or without error bytes.
constexpr size_t kD64Size35 = 683 * kSectorSize;
constexpr size_t kD64Size35WithErrors = 683 * (kSectorSize + 1);
constexpr size_t kD64Size40 = 768 * kSectorSize;
constexpr size_t kD64Size40WithErrors = 768 * (kSectorSize + 1);
constexpr size_t kD64Size42 = 802 * kSectorSize;
constexpr size_t kD64Size42WithErrors = 802 * (kSectorSize + 1);
constexpr size_t kD64MaxSize = kD64Size42WithErrors;
constexpr size_t kD64Sizes[] = {kD64Size35,           kD64Size35WithErrors, kD64Size40,
                                kD64Size40WithErrors, kD64Size42,           kD64Size42WithErrors};
// For messages: "174848, 175531, 196608, 197376, 205312 or 206114".
std::string d64SizesText();

int sectorsPerTrack(int track);

// A D64 disk image in memory: bytes in, files and directory out. Every link and count read
// from the image is checked; a damaged image gives a drive error, never a hang or a read
// outside the image.
class D64Image {
 public:
  // Refuses any size but the six D64 sizes, with a text giving the size.
  static std::optional<D64Image> fromBytes(std::vector<uint8_t> bytes, std::string& error);
  // An empty 35-track disk: BAM, one directory sector, every other sector free.
  static D64Image formatted(std::span<const uint8_t> diskName, std::span<const uint8_t> id);

  int tracks() const { return tracks_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Hands the bytes back, for a caller that reuses their storage; the image is left empty.
  std::vector<uint8_t> takeBytes() && { return std::move(bytes_); }

  bool validSector(int track, int sector) const;
  // The sector's place in the image, counted from 1/0; the sector must be valid.
  size_t indexOf(int track, int sector) const;
  std::span<const uint8_t, kSectorSize> sector(int track, int sector) const;

  DriveStatus catalog(Catalog& out) const;
  DriveStatus readFile(const FileEntry& file, std::vector<uint8_t>& out) const;
  // Writes a closed PRG file; on failure the image is unchanged.
  DriveStatus writeFile(std::span<const uint8_t> name, std::span<const uint8_t> bytes,
                        bool replace);

 private:
  D64Image(std::vector<uint8_t> bytes, int tracks, bool errorBytes);

  size_t sectorCount() const;
  std::span<uint8_t, kSectorSize> mutableSector(int track, int sector);
  std::span<uint8_t, kSectorSize> mutableSectorAt(size_t index);
  DriveStatus checkReadable(int track, int sector) const;

  std::vector<uint8_t> bytes_;
  int tracks_ = 35;
  bool errorBytes_ = false;

  friend class D64Writer;
};

}  // namespace tamo::drive

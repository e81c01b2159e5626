#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamo::test {

// A small D64 image built byte by byte: the BAM, directory sectors and file sectors are
// placed where a 1541 would put them, everything else is zero.
class D64Fixture {
 public:
  static constexpr size_t kSize35 = 174848;

  explicit D64Fixture(size_t size = kSize35) : bytes(size, 0) {}

  static int sectorsOn(int track) {
    return track <= 17 ? 21 : track <= 24 ? 19 : track <= 30 ? 18 : 17;
  }
  static size_t offset(int track, int sector) {
    size_t index = 0;
    for (int t = 1; t < track; ++t) index += static_cast<size_t>(sectorsOn(t));
    return (index + static_cast<size_t>(sector)) * 256;
  }
  uint8_t* sector(int track, int sector) { return &bytes[offset(track, sector)]; }

  // The BAM at 18/0 with every sector of tracks 1-35 free but 18/0 and 18/1.
  void bam(const std::string& diskName, const std::string& id) {
    uint8_t* bam = sector(18, 0);
    bam[0] = 18;
    bam[1] = 1;
    bam[2] = 'A';
    for (int track = 1; track <= 35; ++track) {
      const uint32_t bits = (1u << sectorsOn(track)) - 1;
      uint8_t* entry = bam + 4 * track;
      entry[0] = static_cast<uint8_t>(sectorsOn(track));
      entry[1] = bits & 0xFF;
      entry[2] = (bits >> 8) & 0xFF;
      entry[3] = (bits >> 16) & 0xFF;
    }
    for (int i = 0x90; i <= 0xAA; ++i) bam[i] = 0xA0;
    for (size_t i = 0; i < diskName.size(); ++i) bam[0x90 + i] = static_cast<uint8_t>(diskName[i]);
    bam[0xA2] = static_cast<uint8_t>(id[0]);
    bam[0xA3] = static_cast<uint8_t>(id[1]);
    bam[0xA5] = '2';
    bam[0xA6] = 'A';
    markUsed(18, 0);
    markUsed(18, 1);
    sector(18, 1)[1] = 0xFF;
  }

  void markUsed(int track, int sectorNumber) {
    uint8_t* entry = sector(18, 0) + 4 * track;
    const uint8_t bit = static_cast<uint8_t>(1 << (sectorNumber % 8));
    if (entry[1 + sectorNumber / 8] & bit) {
      entry[1 + sectorNumber / 8] &= static_cast<uint8_t>(~bit);
      --entry[0];
    }
  }

  // A directory entry in slot `slot` of directory sector 18/`dirSector`.
  void entry(int dirSector, int slot, uint8_t type, const std::string& name, int track,
             int sectorNumber, uint16_t blocks) {
    uint8_t* e = sector(18, dirSector) + 32 * slot;
    e[2] = type;
    e[3] = static_cast<uint8_t>(track);
    e[4] = static_cast<uint8_t>(sectorNumber);
    for (int i = 0; i < 16; ++i) {
      e[5 + i] = i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[i]) : 0xA0;
    }
    e[30] = blocks & 0xFF;
    e[31] = blocks >> 8;
  }

  // A file's data, written in the given sectors in order and marked in use.
  void chain(const std::vector<std::pair<int, int>>& sectors, const std::vector<uint8_t>& data) {
    size_t at = 0;
    for (size_t i = 0; i < sectors.size(); ++i) {
      uint8_t* s = sector(sectors[i].first, sectors[i].second);
      const size_t count = std::min<size_t>(254, data.size() - at);
      std::copy_n(data.begin() + static_cast<ptrdiff_t>(at), count, s + 2);
      at += count;
      if (i + 1 < sectors.size()) {
        s[0] = static_cast<uint8_t>(sectors[i + 1].first);
        s[1] = static_cast<uint8_t>(sectors[i + 1].second);
      } else {
        s[0] = 0;
        s[1] = static_cast<uint8_t>(count + 1);
      }
      markUsed(sectors[i].first, sectors[i].second);
    }
  }

  std::vector<uint8_t> bytes;
};

// A program of `size` bytes: load address `address`, then a counting pattern.
inline std::vector<uint8_t> programBytes(uint16_t address, size_t size) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(address & 0xFF),
                                static_cast<uint8_t>(address >> 8)};
  for (size_t i = 2; i < size; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
  return bytes;
}

inline std::vector<uint8_t> petscii(const std::string& text) {
  return {text.begin(), text.end()};
}

// The standard fixture: "TEST DISK" / "AB" holding HELLO (PRG, 2 blocks on 17/0 and 17/10)
// and NOTES (SEQ, 1 block on 19/0).
inline D64Fixture standardFixture(std::vector<uint8_t>* hello = nullptr) {
  D64Fixture disk;
  disk.bam("TEST DISK", "AB");
  const auto program = programBytes(0x0801, 300);
  disk.entry(1, 0, 0x82, "HELLO", 17, 0, 2);
  disk.chain({{17, 0}, {17, 10}}, program);
  disk.entry(1, 1, 0x81, "NOTES", 19, 0, 1);
  disk.chain({{19, 0}}, petscii("SOME TEXT"));
  if (hello) *hello = program;
  return disk;
}

}  // namespace tamo::test

/*
 * Wraps a serialized machine state in a checked file and gets it back out. Writing puts the
 * header, payload and checksum one after another. Reading tests magic, version, length and
 * checksum in that order, and the first test to fail sets the error text and ends the read. Field
 * values inside the payload are not looked at here.
 */
#include "c64/snapshot.h"

#include <algorithm>

namespace tamo::c64 {
namespace {

// 8 + 4 + 8 = 20 bytes, so the payload starts at byte 20 and an empty one makes a file of 24.
constexpr size_t kHeaderSize = sizeof kSnapshotMagic + 4 + 8;
constexpr size_t kChecksumSize = 4;

// Unchecked: the caller must know that `at + width` lies within `bytes`, and `width` is at most 8.
uint64_t numberAt(std::span<const uint8_t> bytes, size_t at, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint64_t{bytes[at + i]} << (8 * i);
  return value;
}

void putNumber(std::vector<uint8_t>& bytes, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

uint32_t snapshotChecksum(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

std::vector<uint8_t> snapshotFile(std::span<const uint8_t> payload) {
  std::vector<uint8_t> file(std::begin(kSnapshotMagic), std::end(kSnapshotMagic));
  putNumber(file, kSnapshotVersion, 4);
  putNumber(file, payload.size(), 8);
  file.insert(file.end(), payload.begin(), payload.end());
  putNumber(file, snapshotChecksum(payload), kChecksumSize);
  return file;
}

std::optional<std::span<const uint8_t>> snapshotPayload(std::span<const uint8_t> file,
                                                        std::string& error) {
  // The size test comes first: the fixed-offset reads and the subtraction in the length test below
  // rely on it.
  if (file.size() < kHeaderSize + kChecksumSize ||
      !std::equal(std::begin(kSnapshotMagic), std::end(kSnapshotMagic), file.begin())) {
    error = "not a snapshot of the C64 hardware model";
    return std::nullopt;
  }
  const uint64_t version = numberAt(file, sizeof kSnapshotMagic, 4);
  if (version != kSnapshotVersion) {
    error = "a snapshot of version " + std::to_string(version) + " from " +
            (version < kSnapshotVersion ? "an older" : "a newer") +
            " Tamo Emu; this program reads version " + std::to_string(kSnapshotVersion);
    return std::nullopt;
  }
  const uint64_t length = numberAt(file, sizeof kSnapshotMagic + 4, 8);
  // The sizes are subtracted from the file's, not added to `length`, since a huge stored length
  // could wrap the sum round.
  if (length != file.size() - kHeaderSize - kChecksumSize) {
    error = "the snapshot is truncated or has bytes beyond its end";
    return std::nullopt;
  }
  // A view into `file`, not a copy: the caller must keep the file's bytes alive while using it.
  const auto payload = file.subspan(kHeaderSize, static_cast<size_t>(length));
  if (numberAt(file, file.size() - kChecksumSize, kChecksumSize) != snapshotChecksum(payload)) {
    error = "the snapshot is damaged (its checksum does not match)";
    return std::nullopt;
  }
  return payload;
}

}  // namespace tamo::c64

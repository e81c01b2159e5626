#pragma once

// Snapshots of the hardware model: the machine's whole state as bytes, and back.
//
// File format (version 5), all numbers little-endian:
//   8 bytes  magic "TAMO64SS"
//   4 bytes  version (5; 4 held either the SID's sample clock in cycles or no IRQ line let go
//            inside an instruction, 3 both, 2 lacked the control ports, 1 held the CIAs
//            before they ran cycle by cycle)
//   8 bytes  payload length N
//   N bytes  payload: the state, field by field in the order the units list them
//            (C64::serialize and the chips' serialize); integers at their own width,
//            bools as one byte 0 or 1, arrays element by element
//   4 bytes  checksum: FNV-1a (32 bits) of the payload
// A file with another magic, version or length, a checksum that does not match, or a payload
// whose values are out of range is refused and the running machine is left as it was. A
// version is read only by the program that writes it: a field added or changed takes the
// next version, and the message for an older or newer file says which it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace tamo::c64 {

inline constexpr char kSnapshotMagic[8] = {'T', 'A', 'M', 'O', '6', '4', 'S', 'S'};
inline constexpr uint32_t kSnapshotVersion = 5;

uint32_t snapshotChecksum(std::span<const uint8_t> bytes);

// Writes each field given to it.
class StateWriter {
 public:
  template <typename... T>
  void operator()(const T&... fields) {
    (put(fields), ...);
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  template <typename T>
  void put(const T& field) {
    if constexpr (std::is_enum_v<T>) {
      put(static_cast<std::underlying_type_t<T>>(field));
    } else if constexpr (std::is_same_v<T, bool>) {
      bytes_.push_back(field ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
      for (size_t i = 0; i < sizeof(T); ++i) {
        bytes_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(field) >> (8 * i)));
      }
    } else if constexpr (requires {
                           field.size();
                           field[0];
                         }) {
      for (const auto& element : field) put(element);
    } else {
      const_cast<T&>(field).serialize(*this);
    }
  }
  std::vector<uint8_t> bytes_;
};

// Reads each field given to it; past the end, or on a bool other than 0 and 1, it fails and
// leaves the fields as zeros.
class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  template <typename... T>
  void operator()(T&... fields) {
    (get(fields), ...);
  }
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  // A value read is out of its range: the snapshot is refused.
  void fail() { ok_ = false; }

 private:
  template <typename T>
  void get(T& field) {
    if constexpr (std::is_enum_v<T>) {
      std::underlying_type_t<T> raw{};
      get(raw);
      field = static_cast<T>(raw);
    } else if constexpr (std::is_same_v<T, bool>) {
      uint8_t raw = 0;
      get(raw);
      if (raw > 1) ok_ = false;
      field = raw == 1;
    } else if constexpr (std::is_integral_v<T>) {
      if (bytes_.size() - at_ < sizeof(T)) {
        ok_ = false;
        at_ = bytes_.size();
        field = 0;
        return;
      }
      uint64_t value = 0;
      for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t{bytes_[at_ + i]} << (8 * i);
      at_ += sizeof(T);
      field = static_cast<T>(value);
    } else if constexpr (requires {
                           field.size();
                           field[0];
                         }) {
      for (auto& element : field) get(element);
    } else {
      field.serialize(*this);
    }
  }
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// The file around a payload, and the payload out of a file (nullopt and `error` when the
// file is damaged, truncated or no snapshot of this machine).
std::vector<uint8_t> snapshotFile(std::span<const uint8_t> payload);
std::optional<std::span<const uint8_t>> snapshotPayload(std::span<const uint8_t> file,
                                                        std::string& error);

}  // namespace tamo::c64

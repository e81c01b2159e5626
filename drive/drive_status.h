#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace tamo::drive {

// The drive's answer to a command, as its error channel reports it: a number, a text and the
// track and sector it concerns ("63,FILE EXISTS,00,00").
struct DriveStatus {
  DriveStatus() = default;
  DriveStatus(uint8_t code, std::string text, uint8_t track = 0, uint8_t sector = 0,
              std::string hostError = {})
      : code(code),
        text(std::move(text)),
        track(track),
        sector(sector),
        hostError(std::move(hostError)) {}

  uint8_t code = 0;
  std::string text = "OK";
  uint8_t track = 0;
  uint8_t sector = 0;
  // Set when the host kept the drive from writing (a read-only file or folder, a failed
  // write): the path and the reason, for the user, since the machine only sees the code.
  std::string hostError;

  bool ok() const { return code < 20; }
  // The line the error channel gives, e.g. "72,DISK FULL,00,00"; numbers of three digits
  // show whole ("66,ILLEGAL TRACK OR SECTOR,255,00").
  std::string line() const {
    return twoDigits(code) + "," + text + "," + twoDigits(track) + "," + twoDigits(sector);
  }

 private:
  static std::string twoDigits(unsigned value) {
    std::string digits = std::to_string(value);
    return digits.size() < 2 ? "0" + digits : digits;
  }
};

namespace status {
inline DriveStatus ok() {
  return {};
}
inline DriveStatus readError(uint8_t code, uint8_t track, uint8_t sector) {
  return {code, "READ ERROR", track, sector};
}
inline DriveStatus writeError(std::string hostError = {}) {
  return {25, "WRITE ERROR", 0, 0, std::move(hostError)};
}
inline DriveStatus writeProtected(std::string hostError = {}) {
  return {26, "WRITE PROTECT ON", 0, 0, std::move(hostError)};
}
inline DriveStatus syntaxError() {
  return {30, "SYNTAX ERROR"};
}
inline DriveStatus missingName() {
  return {34, "SYNTAX ERROR"};
}
inline DriveStatus wildcardInName() {
  return {33, "SYNTAX ERROR"};
}
inline DriveStatus fileNotFound() {
  return {62, "FILE NOT FOUND"};
}
inline DriveStatus fileExists(std::string hostError = {}) {
  return {63, "FILE EXISTS", 0, 0, std::move(hostError)};
}
inline DriveStatus fileTypeMismatch() {
  return {64, "FILE TYPE MISMATCH"};
}
inline DriveStatus illegalTrackOrSector(uint8_t track, uint8_t sector) {
  return {66, "ILLEGAL TRACK OR SECTOR", track, sector};
}
inline DriveStatus directoryError(uint8_t track = 0, uint8_t sector = 0) {
  return {71, "DIR ERROR", track, sector};
}
inline DriveStatus diskFull() {
  return {72, "DISK FULL"};
}
inline DriveStatus notReady() {
  return {74, "DRIVE NOT READY"};
}
}  // namespace status

}  // namespace tamo::drive

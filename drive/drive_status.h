#pragma once

#include <cstdint>
#include <string>

namespace tamo::drive {

// The drive's answer to a command, as its error channel reports it: a number, a text and the
// track and sector it concerns ("63,FILE EXISTS,00,00").
struct DriveStatus {
  uint8_t code = 0;
  std::string text = "OK";
  uint8_t track = 0;
  uint8_t sector = 0;

  bool ok() const { return code < 20; }
  // The line the error channel gives, e.g. "72,DISK FULL,00,00".
  std::string line() const {
    return twoDigits(code) + "," + text + "," + twoDigits(track) + "," + twoDigits(sector);
  }

 private:
  static std::string twoDigits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  }
};

namespace status {
inline DriveStatus ok() {
  return {};
}
inline DriveStatus readError(uint8_t code, uint8_t track, uint8_t sector) {
  return {code, "READ ERROR", track, sector};
}
inline DriveStatus writeError() {
  return {25, "WRITE ERROR"};
}
inline DriveStatus writeProtected() {
  return {26, "WRITE PROTECT ON"};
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
inline DriveStatus fileExists() {
  return {63, "FILE EXISTS"};
}
inline DriveStatus fileTypeMismatch() {
  return {64, "FILE TYPE MISMATCH"};
}
inline DriveStatus illegalTrackOrSector(uint8_t track, uint8_t sector) {
  return {66, "ILLEGAL TRACK OR SECTOR", track, sector};
}
inline DriveStatus directoryError() {
  return {71, "DIR ERROR"};
}
inline DriveStatus diskFull() {
  return {72, "DISK FULL"};
}
inline DriveStatus notReady() {
  return {74, "DRIVE NOT READY"};
}
}  // namespace status

}  // namespace tamo::drive

#pragma once

#include <cstdint>
#include <string>

namespace tamo {

namespace drive {
class DriveService;
}

// Cells and entries of the KERNAL's LOAD and SAVE, at the stock ROM's addresses. LOAD ($FFD5)
// stores X/Y in $C3/$C4 and goes on through JMP ($0330); SAVE ($FFD8) stores the end address
// in $AE/$AF, the start in $C1/$C2 and goes on through JMP ($0332).
namespace kernal {
constexpr uint16_t kLoadEntry = 0xF4A5;  // the ROM's default for the vector at $0330
constexpr uint16_t kSaveEntry = 0xF5ED;  // the ROM's default for the vector at $0332
constexpr uint16_t kLoadVector = 0x0330;
constexpr uint16_t kSaveVector = 0x0332;
constexpr uint16_t kStatus = 0x90;
constexpr uint16_t kVerifyFlag = 0x93;
constexpr uint16_t kMessageMode = 0x9D;  // bit 7: direct mode, control messages shown
constexpr uint16_t kEndAddress = 0xAE;
constexpr uint16_t kNameLength = 0xB7;
constexpr uint16_t kSecondaryAddress = 0xB9;
constexpr uint16_t kDevice = 0xBA;
constexpr uint16_t kNamePointer = 0xBB;
constexpr uint16_t kSaveStart = 0xC1;
constexpr uint16_t kLoadStart = 0xC3;
constexpr uint16_t kPrintCharacter = 0xFFD2;  // CHROUT

constexpr uint8_t kDriveDevice = 8;

// KERNAL error codes in A when carry is set.
constexpr uint8_t kFileNotFound = 4;
constexpr uint8_t kDeviceNotPresent = 5;
constexpr uint8_t kMissingFileName = 8;

// Status bits in $90.
constexpr uint8_t kStatusReadTimeout = 0x02;
constexpr uint8_t kStatusVerifyMismatch = 0x10;
constexpr uint8_t kStatusEndOfFile = 0x40;
constexpr uint8_t kStatusNotPresent = 0x80;

// One unsigned compare for the jumps that go elsewhere (nearly all of them), as the
// processor checks every indirect jump.
constexpr bool isFileEntry(int32_t target) {
  static_assert(kLoadEntry < kSaveEntry);
  if (static_cast<uint32_t>(target - kLoadEntry) > kSaveEntry - kLoadEntry) return false;
  return target == kLoadEntry || target == kSaveEntry;
}
// A subroutine the service runs on the processor (CHROUT) ends after this many
// instructions at the latest, so a broken routine cannot hang it.
constexpr uint64_t kSubroutineInstructionLimit = 200000;
}  // namespace kernal

// What a trapped KERNAL routine needs of the processor model that runs it.
class KernalCallHost {
 public:
  virtual ~KernalCallHost() = default;
  // Memory as the processor reads it.
  virtual uint8_t read(uint16_t address) = 0;
  // A store by the processor.
  virtual void write(uint16_t address, uint8_t value) = 0;
  // Runs the subroutine at `address` with A = `accumulator` until it returns (CHROUT for
  // the KERNAL's messages), bounded so a broken routine cannot hang the trap.
  virtual void callSubroutine(uint16_t address, uint8_t accumulator) = 0;
};

// The registers the routine returns with; the caller then returns as RTS does.
struct KernalReturn {
  uint8_t a = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  bool carry = false;
  // Not empty when the host kept a SAVE from being written: the machine only sees the drive's
  // code, the user is told this (a message, as other reports from inside an instruction).
  std::string report;
};

// Called when an indirect JMP lands on `target` (one of the two entries) with the registers
// a, x, y. For device 8 carries out LOAD/VERIFY or SAVE with the KERNAL's conventions through
// `drive` (nullptr or empty: device not present) and returns true; for any other device
// returns false and the ROM's own code runs.
bool serveKernalFileCall(uint16_t target, uint8_t a, uint8_t x, uint8_t y, KernalCallHost& host,
                         drive::DriveService* drive, KernalReturn& result);

}  // namespace tamo

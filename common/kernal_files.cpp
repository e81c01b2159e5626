/*
 * Carries out the KERNAL's LOAD, VERIFY and SAVE for device 8 on the host's drive, in place of the
 * ROM's code. serveKernalFileCall checks the device, clears the status cell, copies the file name
 * out of memory and hands over to load or save, which ask the DriveService and fill the
 * KernalReturn. What the machine sees on the way passes through the KernalCallHost: the cells, the
 * bytes moved and the messages. The cells for device, name and addresses must be set before the
 * call.
 */
#include "common/kernal_files.h"

#include <string_view>
#include <vector>

#include "drive/drive_service.h"

namespace tamo {
namespace {

constexpr uint8_t kReturn = 13;

// Low byte first. The second address is narrowed to 16 bits, so a word at $FFFF takes its high
// byte from $0000.
uint16_t readWord(KernalCallHost& host, uint16_t address) {
  return static_cast<uint16_t>(host.read(address) | host.read(address + 1) << 8);
}

void writeWord(KernalCallHost& host, uint16_t address, uint16_t value) {
  host.write(address, value & 0xFF);
  host.write(address + 1, value >> 8);
}

// Prints through CHROUT, as the KERNAL prints its messages: only in direct mode.
class Messages {
 public:
  // The mode is read once, so a CHROUT routine that changes $9D cannot cut a message short.
  explicit Messages(KernalCallHost& host)
      : host_(host), shown_((host.read(kernal::kMessageMode) & 0x80) != 0) {}

  void print(std::string_view text) {
    for (char c : text) print(static_cast<uint8_t>(c));
  }
  void print(const std::vector<uint8_t>& bytes) {
    for (uint8_t c : bytes) print(c);
  }
  void print(uint8_t c) {
    if (shown_) host_.callSubroutine(kernal::kPrintCharacter, c);
  }
  // The drive's own status line, for refusals the KERNAL has no error code for.
  void driveStatus(const drive::DriveStatus& status) {
    print(kReturn);
    print(status.line());
  }

 private:
  KernalCallHost& host_;
  bool shown_;
};

KernalReturn failure(uint8_t code, uint8_t x, uint8_t y) {
  return KernalReturn{code, x, y, true, {}};
}

// A PETSCII name for a message on the host: letters, digits and marks as they are.
std::string readableName(const std::vector<uint8_t>& name) {
  std::string text = "\"";
  // $5C, the C64's pound sign, comes out as a backslash; codes outside $20-$5D become '?', which
  // keeps control codes out of the message.
  for (uint8_t c : name) text += c >= 0x20 && c <= 0x5D ? static_cast<char>(c) : '?';
  return text + "\"";
}

KernalReturn load(uint8_t a, uint8_t x, uint8_t y, KernalCallHost& host, drive::DriveService* drive,
                  const std::vector<uint8_t>& name) {
  const bool verify = a != 0;
  host.write(kernal::kVerifyFlag, a);
  if (name.empty()) return failure(kernal::kMissingFileName, x, y);
  Messages messages(host);
  messages.print(kReturn);
  messages.print("SEARCHING FOR ");
  messages.print(name);
  if (drive == nullptr || !drive->present()) {
    host.write(kernal::kStatus, kernal::kStatusNotPresent);
    return failure(kernal::kDeviceNotPresent, x, y);
  }
  const drive::LoadReply reply = drive->load(name);
  if (!reply.status.ok()) {
    // Every refusal returns the same code 4, so the drive's own line is what tells the others from
    // a missing file.
    if (reply.status.code != drive::status::fileNotFound().code) {
      messages.driveStatus(reply.status);
    }
    host.write(kernal::kStatus, kernal::kStatusEndOfFile | kernal::kStatusReadTimeout);
    return failure(kernal::kFileNotFound, x, y);
  }
  messages.print(kReturn);
  messages.print(verify ? "VERIFYING" : "LOADING");

  // Secondary address 0 loads where $C3/$C4 point; any other value takes the file's first two
  // bytes, so $01 $08 gives $0801.
  const bool ownAddress = host.read(kernal::kSecondaryAddress) != 0;
  const uint16_t start = ownAddress ? static_cast<uint16_t>(reply.bytes[0] | reply.bytes[1] << 8)
                                    : readWord(host, kernal::kLoadStart);
  uint8_t status = kernal::kStatusEndOfFile;
  // Wider than 16 bits so the loop can see it pass $FFFF; a uint16_t would wrap and go on into the
  // zero page.
  uint32_t address = start;
  // What lies beyond $FFFF is dropped.
  for (size_t i = 2; i < reply.bytes.size() && address <= 0xFFFF; ++i, ++address) {
    const auto cell = static_cast<uint16_t>(address);
    if (!verify) {
      host.write(cell, reply.bytes[i]);
    } else if (host.read(cell) != reply.bytes[i]) {
      // A mismatch does not end the verify or set carry; it shows only in the status.
      status |= kernal::kStatusVerifyMismatch;
    }
  }
  // One past the last byte: three data bytes from $0801 give $0804, and a load that fills $FFFF
  // gives $0000.
  const auto end = static_cast<uint16_t>(address);
  // These cells are written after the data, since a file loaded over the zero page would otherwise
  // overwrite them.
  host.write(kernal::kStatus, status);
  writeWord(host, kernal::kLoadStart, start);
  writeWord(host, kernal::kEndAddress, end);
  return KernalReturn{
      a, static_cast<uint8_t>(end & 0xFF), static_cast<uint8_t>(end >> 8), false, {}};
}

KernalReturn save(uint8_t a, uint8_t x, uint8_t y, KernalCallHost& host, drive::DriveService* drive,
                  const std::vector<uint8_t>& name) {
  if (name.empty()) return failure(kernal::kMissingFileName, x, y);
  // The KERNAL opens the file before it says what it saves: an absent drive shows no name.
  if (drive == nullptr || !drive->present()) {
    host.write(kernal::kStatus, kernal::kStatusNotPresent);
    return failure(kernal::kDeviceNotPresent, x, y);
  }
  Messages messages(host);
  messages.print(kReturn);
  messages.print("SAVING ");
  messages.print(name);
  const uint16_t start = readWord(host, kernal::kSaveStart);
  const uint16_t end = readWord(host, kernal::kEndAddress);
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(start & 0xFF),
                                static_cast<uint8_t>(start >> 8)};
  // The end is exclusive: $0801 to $0804 saves three bytes behind the address, and an end not
  // above the start saves the address alone.
  for (uint32_t address = start; address < end; ++address) {
    bytes.push_back(host.read(static_cast<uint16_t>(address)));
  }
  const drive::DriveStatus status = drive->save(name, bytes);
  // The transfer itself worked, as on the real drive; a refusal shows as the drive's status
  // line and nothing on the disk changes.
  if (!status.ok()) messages.driveStatus(status);
  KernalReturn result{a, x, y, false, {}};
  if (!status.hostError.empty()) {
    result.report = "Drive 8 could not save " + readableName(name) + ": " + status.hostError;
  }
  return result;
}

}  // namespace

bool serveKernalFileCall(uint16_t target, uint8_t a, uint8_t x, uint8_t y, KernalCallHost& host,
                         drive::DriveService* drive, KernalReturn& result) {
  // Tested before any write, because the ROM's code goes on from here for other devices.
  if (host.read(kernal::kDevice) != kernal::kDriveDevice) return false;
  host.write(kernal::kStatus, 0);
  std::vector<uint8_t> name(host.read(kernal::kNameLength));
  const uint16_t pointer = readWord(host, kernal::kNamePointer);
  for (size_t i = 0; i < name.size(); ++i) {
    name[i] = host.read(static_cast<uint16_t>(pointer + i));
  }
  // Any target but the LOAD entry is taken as SAVE, so the caller must filter the jumps first.
  result = target == kernal::kLoadEntry ? load(a, x, y, host, drive, name)
                                        : save(a, x, y, host, drive, name);
  return true;
}

}  // namespace tamo

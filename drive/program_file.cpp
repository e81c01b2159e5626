/*
 * Finds out from a program file's first bytes where it loads and, if it is a BASIC program opening
 * with SYS, which address that calls.
 */
#include "drive/program_file.h"

namespace tamo::drive {
namespace {

constexpr uint8_t kSysToken = 0x9E;

}  // namespace

std::optional<ProgramStart> inspectProgram(std::span<const uint8_t> file) {
  if (file.size() < 2) return std::nullopt;
  ProgramStart start;
  start.loadAddress = static_cast<uint16_t>(file[0] | file[1] << 8);
  start.basic = start.loadAddress == kBasicStart;
  // For any other load address the bytes are not BASIC text, so they are not searched.
  if (!start.basic) return start;
  // Link (2 bytes) and line number (2 bytes), then the tokenised text up to a 0.
  size_t at = 2 + 4;
  auto skipBlanks = [&] {
    while (at < file.size() && (file[at] == ' ' || file[at] == '(')) ++at;
  };
  skipBlanks();
  if (at >= file.size() || file[at] != kSysToken) return start;
  ++at;
  skipBlanks();
  uint32_t value = 0;
  size_t digits = 0;
  // Six digits at most keep `value` under 1,000,000, so it cannot overflow, yet let 65536 and
  // above be seen and refused below.
  while (at < file.size() && file[at] >= '0' && file[at] <= '9' && digits < 6) {
    value = value * 10 + (file[at] - '0');
    ++at;
    ++digits;
  }
  if (digits > 0 && value <= 0xFFFF) start.sysAddress = static_cast<uint16_t>(value);
  return start;
}

}  // namespace tamo::drive

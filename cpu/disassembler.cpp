/*
 * Turns memory bytes into assembly text, one instruction per line. disassembleOne() looks up the
 * opcode, fetches only the operand bytes its length calls for and lets appendOperand() format them
 * by addressing mode. It also reports where the next instruction starts, which disassemble() feeds
 * back in to walk forward.
 */
#include "cpu/disassembler.h"

#include "common/hex.h"
#include "cpu/opcode_table.h"

namespace tamo {
namespace {

constexpr uint32_t kAddressMask = 0xFFFF;

// Wraps the address to 16 bits first; a span shorter than 64 KB reads as 0 past its end.
uint8_t byteAt(std::span<const uint8_t> memory, uint32_t address) {
  address &= kAddressMask;
  return address < memory.size() ? memory[address] : 0;
}

void appendByte(std::string& line, uint8_t value) {
  line += '$';
  line += hexText(value, 2);
}

void appendWord(std::string& line, uint32_t value) {
  line += '$';
  line += hexText(value & kAddressMask, 4);
}

void appendOperand(std::string& line, AddressingMode mode, uint8_t low, uint8_t high,
                   uint32_t next) {
  const uint32_t word = low | (high << 8);
  switch (mode) {
    case AddressingMode::kImplied:
      return;
    case AddressingMode::kAccumulator:
      line += " A";
      return;
    case AddressingMode::kImmediate:
      line += " #";
      appendByte(line, low);
      return;
    case AddressingMode::kZeroPage:
    case AddressingMode::kZeroPageX:
    case AddressingMode::kZeroPageY:
      line += ' ';
      appendByte(line, low);
      break;
    case AddressingMode::kAbsolute:
    case AddressingMode::kAbsoluteX:
    case AddressingMode::kAbsoluteY:
      line += ' ';
      appendWord(line, word);
      break;
    case AddressingMode::kIndexedIndirect:
      line += " (";
      appendByte(line, low);
      line += ",X)";
      return;
    case AddressingMode::kIndirectIndexed:
      line += " (";
      appendByte(line, low);
      line += "),Y";
      return;
    case AddressingMode::kRelative:
      line += ' ';
      // The offset is signed and counts from the following instruction: at $1000, `next` is $1002,
      // so $FE (-2) shows $1000. appendWord() masks any wrap below zero or past $FFFF.
      appendWord(line, next + static_cast<int8_t>(low));
      return;
    case AddressingMode::kIndirect:
      line += " (";
      appendWord(line, word);
      line += ')';
      return;
  }
  // Only the modes that left the switch with break get here; the others have written their
  // complete operand.
  if (mode == AddressingMode::kZeroPageX || mode == AddressingMode::kAbsoluteX) line += ",X";
  if (mode == AddressingMode::kZeroPageY || mode == AddressingMode::kAbsoluteY) line += ",Y";
}

}  // namespace

std::string disassembleOne(std::span<const uint8_t> memory, uint32_t address, uint32_t& next) {
  address &= kAddressMask;
  const uint8_t opcode = byteAt(memory, address);
  const OpcodeInfo* info = opcodeInfo(opcode);
  std::string line = hexText(address, 4);
  line += ' ';
  if (info == nullptr) {
    next = (address + 1) & kAddressMask;
    line += ".BYTE ";
    appendByte(line, opcode);
    return line;
  }
  // A table length of 0 counts as 1, so `next` moves on and a listing can't stick at one address.
  const uint8_t length = info->bytes == 0 ? 1 : info->bytes;
  next = (address + length) & kAddressMask;
  const uint8_t low = length > 1 ? byteAt(memory, address + 1) : 0;
  const uint8_t high = length > 2 ? byteAt(memory, address + 2) : 0;
  line += info->mnemonic;
  appendOperand(line, info->mode, low, high, address + length);
  return line;
}

std::vector<std::string> disassemble(std::span<const uint8_t> memory, uint32_t address, int count) {
  std::vector<std::string> lines;
  // A negative count would convert to a huge size and make reserve() throw.
  lines.reserve(count > 0 ? count : 0);
  // `address` goes in by value and comes back through `next`, so each pass starts where the last
  // ended.
  for (int i = 0; i < count; ++i) lines.push_back(disassembleOne(memory, address, address));
  return lines;
}

}  // namespace tamo

/*
 * Turns the opcode list into a table indexed by opcode byte, whose entries hold the handler and
 * the place in list order that decides which instructions can share a pass.
 */
#include "cpu/opcode_table.h"

#include "core/machine.h"
#include "cpu/opcode_list.h"

namespace tamo {
namespace {

template <uint8_t Opcode>
constexpr OpcodeInfo info() {
  using Entry = opcodes::Entry<Opcode>;
  using H = typename Entry::Handler;
  return {Opcode,
          Entry::kMnemonic,
          H::AddressMode::kMode,
          H::AddressMode::kBytes,
          static_cast<uint8_t>(H::kCycles),
          &H::template run<Machine>};
}

#define TAMO_OPCODE_INFO(opcode, mnemonic, ...) info<opcode>(),
constexpr OpcodeInfo kOpcodeList[] = {TAMO_OPCODE_LIST(TAMO_OPCODE_INFO)};
#undef TAMO_OPCODE_INFO

static_assert(std::size(kOpcodeList) == 151);

constexpr std::array<DispatchEntry, 256> buildDispatch() {
  std::array<DispatchEntry, 256> table{};
  for (size_t i = 0; i < std::size(kOpcodeList); ++i) {
    // Positions count from 1, so an entry left zeroed marks an opcode the list lacks. The first
    // listed opcode gets 1 and the last 151, which still fits the byte.
    table[kOpcodeList[i].opcode] = {static_cast<uint8_t>(i + 1), kOpcodeList[i].handler};
  }
  return table;
}

}  // namespace

const std::array<DispatchEntry, 256> kDispatch = buildDispatch();

std::span<const OpcodeInfo> opcodeList() {
  return kOpcodeList;
}

const OpcodeInfo* opcodeInfo(uint8_t opcode) {
  const uint8_t position = kDispatch[opcode].position;
  return position == 0 ? nullptr : &kOpcodeList[position - 1];
}

}  // namespace tamo

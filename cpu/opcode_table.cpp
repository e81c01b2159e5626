/*
 * Binds 6510 opcodes to handler functions at compile time. Each row of one hand-ordered list names
 * a handler type built from an access pattern, an addressing mode and an operation, and entry() or
 * extra() turns that type into plain data. buildDispatch() then inverts the list into a 256-slot
 * table indexed by opcode, holding the handler and the row's 1-based position. Executing code can
 * go from opcode to handler with one array index, while opcodeInfo() uses the position to get back
 * to the full row. List and table are constant, so lookups share no mutable state and need no
 * set-up call.
 */
#include "cpu/opcode_table.h"

#include "cpu/addressing.h"
#include "cpu/ops_arithmetic.h"
#include "cpu/ops_compare.h"
#include "cpu/ops_control.h"
#include "cpu/ops_load_store.h"
#include "cpu/ops_shift.h"
#include "cpu/ops_stack_flags.h"
#include "cpu/patterns.h"

namespace tamo {
namespace {

using namespace mode;
using namespace op;
using pattern::Branch;
using pattern::Implied;
using pattern::Jump;
using pattern::Modify;
using pattern::OffTable;
using pattern::Read;
using pattern::Write;
using M = Machine;

// Mode, length, cycles and code all come from the one type H, so they can't drift apart within a
// row. The opcode and the mnemonic are passed by hand, and nothing here checks them against H. For
// example, entry<Read<Immediate, And, 2>>(0x29, "AND") takes the mode and byte count from that
// handler's AddressMode, its kCycles, and the address of its run. A new pattern must therefore
// offer AddressMode, kCycles and run to be listed.
template <typename H>
constexpr OpcodeInfo entry(uint8_t opcode, const char* mnemonic) {
  // The values are matched to OpcodeInfo by position, so their order must follow that type. The
  // cast keeps the low eight bits of the cycle count; the counts written in the list run from 0 to
  // 7.
  return {opcode,
          mnemonic,
          H::AddressMode::kMode,
          H::AddressMode::kBytes,
          static_cast<uint8_t>(H::kCycles),
          &H::run};
}

// Used for the rows at the end of the list, positions 116 to 151. The row describes OffTable<H>
// rather than H itself, so the mode, length, cycles and run address are the ones the wrapper
// exposes, and the wrapper has to offer the same members as a plain pattern.
template <typename H>
constexpr OpcodeInfo extra(uint8_t opcode, const char* mnemonic) {
  // Going through entry() keeps a single place that knows the layout of OpcodeInfo.
  return entry<OffTable<H>>(opcode, mnemonic);
}

using LdaA = Load<&M::Accumulator>;
using LdX = Load<&M::Xreg>;
using LdY = Load<&M::Yreg>;
using StA = Store<&M::Accumulator>;
using StX = Store<&M::Xreg>;
using StY = Store<&M::Yreg>;
using CmpA = Compare<&M::Accumulator>;
using CmpX = Compare<&M::Xreg>;
using CmpY = Compare<&M::Yreg>;
// Stands in the mode slot of a pattern, so it has to work as an addressing mode itself. The list
// applies it to the three indexed LDA rows 0xB1, 0xB9 and 0xBD; other reads through the same
// modes, such as LDX absolute,Y (0xBE), use the mode unwrapped.
template <typename Mode>
using Checked = LimitChecked<Mode>;

// In dispatch order: the position of an entry is its index + 1.
constexpr OpcodeInfo kOpcodeList[] = {
    entry<Implied<Break, 0>>(0x00, "BRK"),
    entry<Read<Immediate, And, 2>>(0x29, "AND"),
    entry<Read<Absolute, And, 4>>(0x2D, "AND"),
    entry<Read<IndexedIndirect, Or, 6>>(0x01, "ORA"),
    entry<Read<IndirectIndexed, Or, 5>>(0x11, "ORA"),
    entry<Read<Immediate, Or, 2>>(0x09, "ORA"),
    entry<Read<Absolute, Or, 4>>(0x0D, "ORA"),
    entry<Read<ZeroPage, Or, 3>>(0x05, "ORA"),
    entry<Read<ZeroPageX, Or, 3>>(0x15, "ORA"),
    entry<Modify<ZeroPage, ShiftLeft, 5>>(0x06, "ASL"),
    entry<Modify<ZeroPageX, ShiftLeft, 6>>(0x16, "ASL"),
    entry<Read<Immediate, AddWithCarry, 2>>(0x69, "ADC"),
    entry<Read<Absolute, AddWithCarry, 4>>(0x6D, "ADC"),
    entry<Read<ZeroPage, AddWithCarry, 3>>(0x65, "ADC"),
    entry<Modify<Absolute, ShiftLeft, 6>>(0x0E, "ASL"),
    entry<Modify<mode::Accumulator, ShiftLeft, 2>>(0x0A, "ASL"),
    entry<Read<AbsoluteY, AddWithCarry, 4>>(0x79, "ADC"),
    entry<Implied<Php, 4>>(0x08, "PHP"),
    entry<Read<Absolute, BitTest, 3>>(0x2C, "BIT"),
    entry<Read<ZeroPage, BitTest, 4>>(0x24, "BIT"),
    entry<Implied<Plp, 4>>(0x28, "PLP"),
    entry<Jump<Absolute, JumpSubroutine, 6>>(0x20, "JSR"),
    entry<Jump<Indirect, JumpIndirect, 5>>(0x6C, "JMP"),
    entry<Jump<Absolute, JumpAbsolute, 3>>(0x4C, "JMP"),
    entry<Modify<mode::Accumulator, RotateLeft, 2>>(0x2A, "ROL"),
    entry<Modify<ZeroPage, RotateLeft, 5>>(0x26, "ROL"),
    entry<Implied<Pha, 3>>(0x48, "PHA"),
    entry<Implied<Pla, 4>>(0x68, "PLA"),
    entry<Implied<Nop, 0>>(0xEA, "NOP"),
    entry<Implied<SetFlag<&M::Vflag, 0>, 2>>(0xB8, "CLV"),
    entry<Implied<SetFlag<&M::Iflag, 1>, 2>>(0x78, "SEI"),
    entry<Implied<SetFlag<&M::Cflag, 1>, 2>>(0x38, "SEC"),
    entry<Implied<SetFlag<&M::Iflag, 0>, 2>>(0x58, "CLI"),
    entry<Implied<SetFlag<&M::Dflag, 0>, 2>>(0xD8, "CLD"),
    entry<Implied<SetFlag<&M::Cflag, 0>, 2>>(0x18, "CLC"),
    entry<Implied<Transfer<&M::Accumulator, &M::Xreg>, 2>>(0xAA, "TAX"),
    entry<Implied<Transfer<&M::Accumulator, &M::Yreg>, 2>>(0xA8, "TAY"),
    entry<Implied<Transfer<&M::Yreg, &M::Accumulator>, 2>>(0x98, "TYA"),
    entry<Implied<Transfer<&M::Xreg, &M::Accumulator>, 2>>(0x8A, "TXA"),
    entry<Implied<Transfer<&M::Xreg, &M::sp, false>, 2>>(0x9A, "TXS"),
    entry<Implied<Transfer<&M::sp, &M::Xreg>, 2>>(0xBA, "TSX"),
    entry<Branch<&M::Cflag, 1>>(0xB0, "BCS"),
    entry<Branch<&M::Cflag, 0>>(0x90, "BCC"),
    entry<Branch<&M::Vflag, 1>>(0x70, "BVS"),
    entry<Jump<mode::Implied, ReturnFromSubroutine, 6>>(0x60, "RTS"),
    entry<Read<ZeroPageY, LdX, 4>>(0xB6, "LDX"),
    entry<Read<ZeroPageX, LdY, 2>>(0xB4, "LDY"),
    entry<Read<ZeroPageX, LdaA, 4>>(0xB5, "LDA"),
    entry<Read<Checked<IndirectIndexed>, LdaA, 5>>(0xB1, "LDA"),
    entry<Read<IndexedIndirect, LdaA, 5>>(0xA1, "LDA"),
    entry<Read<Checked<AbsoluteY>, LdaA, 4>>(0xB9, "LDA"),
    entry<Read<ZeroPage, LdaA, 3>>(0xA5, "LDA"),
    entry<Read<AbsoluteX, LdY, 4>>(0xBC, "LDY"),
    entry<Read<AbsoluteY, LdX, 4>>(0xBE, "LDX"),
    entry<Read<Checked<AbsoluteX>, LdaA, 4>>(0xBD, "LDA"),
    entry<Read<Absolute, LdaA, 4>>(0xAD, "LDA"),
    entry<Read<Absolute, LdX, 4>>(0xAE, "LDX"),
    entry<Read<Immediate, LdX, 2>>(0xA2, "LDX"),
    entry<Read<ZeroPage, LdX, 3>>(0xA6, "LDX"),
    entry<Read<Immediate, LdY, 2>>(0xA0, "LDY"),
    entry<Read<Absolute, LdY, 4>>(0xAC, "LDY"),
    entry<Read<ZeroPage, LdY, 2>>(0xA4, "LDY"),
    entry<Read<Immediate, LdaA, 2>>(0xA9, "LDA"),
    entry<Write<Absolute, StA, 4>>(0x8D, "STA"),
    entry<Write<AbsoluteX, StA, 5>>(0x9D, "STA"),
    entry<Write<AbsoluteY, StA, 5>>(0x99, "STA"),
    entry<Write<IndirectIndexed, StA, 6>>(0x91, "STA"),
    entry<Write<ZeroPage, StA, 3>>(0x85, "STA"),
    entry<Write<ZeroPageX, StA, 4>>(0x95, "STA"),
    entry<Write<ZeroPage, StX, 3>>(0x86, "STX"),
    entry<Write<ZeroPageY, StX, 4>>(0x96, "STX"),
    entry<Write<ZeroPage, StY, 3>>(0x84, "STY"),
    entry<Write<Absolute, StY, 4>>(0x8C, "STY"),
    entry<Write<Absolute, StX, 4>>(0x8E, "STX"),
    entry<Write<ZeroPageX, StY, 4>>(0x94, "STY"),
    entry<Modify<Absolute, Increment<+1>, 6>>(0xEE, "INC"),
    entry<Modify<ZeroPageX, Increment<+1>, 6>>(0xF6, "INC"),
    entry<Implied<IncrementRegister<&M::Yreg, -1>, 2>>(0x88, "DEY"),
    entry<Implied<IncrementRegister<&M::Xreg, -1>, 2>>(0xCA, "DEX"),
    entry<Implied<IncrementRegister<&M::Yreg, +1>, 2>>(0xC8, "INY"),
    entry<Modify<Absolute, Increment<-1>, 6>>(0xCE, "DEC"),
    entry<Modify<ZeroPage, Increment<-1>, 5>>(0xC6, "DEC"),
    entry<Read<Absolute, CmpA, 4>>(0xCD, "CMP"),
    entry<Read<AbsoluteY, CmpA, 4>>(0xD9, "CMP"),
    entry<Read<AbsoluteX, CmpA, 4>>(0xDD, "CMP"),
    entry<Read<Immediate, CmpA, 2>>(0xC9, "CMP"),
    entry<Read<ZeroPage, CmpY, 3>>(0xC4, "CPY"),
    entry<Read<IndirectIndexed, CmpA, 5>>(0xD1, "CMP"),
    entry<Read<Immediate, CmpX, 2>>(0xE0, "CPX"),
    entry<Read<Absolute, CmpX, 4>>(0xEC, "CPX"),
    entry<Read<Immediate, CmpY, 2>>(0xC0, "CPY"),
    entry<Read<Absolute, CmpY, 4>>(0xCC, "CPY"),
    entry<Read<ZeroPage, CmpA, 3>>(0xC5, "CMP"),
    entry<Read<ZeroPage, CmpX, 3>>(0xE4, "CPX"),
    entry<Implied<IncrementRegister<&M::Xreg, +1>, 2>>(0xE8, "INX"),
    entry<Read<Immediate, SubtractWithBorrow, 2>>(0xE9, "SBC"),
    entry<Read<ZeroPage, SubtractWithBorrow, 3>>(0xE5, "SBC"),
    entry<Read<AbsoluteY, SubtractWithBorrow, 4>>(0xF9, "SBC"),
    entry<Modify<ZeroPage, Increment<+1>, 5>>(0xE6, "INC"),
    entry<Branch<&M::Nflag, 0>>(0x10, "BPL"),
    entry<Jump<mode::Implied, ReturnFromInterrupt, 2>>(0x40, "RTI"),
    entry<Branch<&M::Zflag, 0>>(0xD0, "BNE"),
    entry<Branch<&M::Vflag, 0>>(0x50, "BVC"),
    entry<Branch<&M::Zflag, 1>>(0xF0, "BEQ"),
    entry<Modify<mode::Accumulator, ShiftRight, 2>>(0x4A, "LSR"),
    entry<Modify<ZeroPage, ShiftRight, 5>>(0x46, "LSR"),
    entry<Modify<Absolute, ShiftRight, 6>>(0x4E, "LSR"),
    entry<Branch<&M::Nflag, 1>>(0x30, "BMI"),
    entry<Read<Immediate, ExclusiveOr, 2>>(0x49, "EOR"),
    entry<Read<Absolute, ExclusiveOr, 4>>(0x4D, "EOR"),
    entry<Read<ZeroPageX, ExclusiveOr, 4>>(0x55, "EOR"),
    entry<Read<ZeroPage, ExclusiveOr, 2>>(0x45, "EOR"),
    entry<Modify<ZeroPageX, RotateRight, 6>>(0x76, "ROR"),
    entry<Modify<mode::Accumulator, RotateRight, 2>>(0x6A, "ROR"),
    entry<Modify<ZeroPage, RotateRight, 5>>(0x66, "ROR"),

    // The documented opcodes the original table lacked, with the 6510's base cycle counts.
    extra<Read<AbsoluteY, Or, 4>>(0x19, "ORA"),
    extra<Read<AbsoluteX, Or, 4>>(0x1D, "ORA"),
    extra<Modify<AbsoluteX, ShiftLeft, 7>>(0x1E, "ASL"),
    extra<Read<IndexedIndirect, And, 6>>(0x21, "AND"),
    extra<Read<ZeroPage, And, 3>>(0x25, "AND"),
    extra<Modify<Absolute, RotateLeft, 6>>(0x2E, "ROL"),
    extra<Read<IndirectIndexed, And, 5>>(0x31, "AND"),
    extra<Read<ZeroPageX, And, 4>>(0x35, "AND"),
    extra<Modify<ZeroPageX, RotateLeft, 6>>(0x36, "ROL"),
    extra<Read<AbsoluteY, And, 4>>(0x39, "AND"),
    extra<Read<AbsoluteX, And, 4>>(0x3D, "AND"),
    extra<Modify<AbsoluteX, RotateLeft, 7>>(0x3E, "ROL"),
    extra<Read<IndexedIndirect, ExclusiveOr, 6>>(0x41, "EOR"),
    extra<Read<IndirectIndexed, ExclusiveOr, 5>>(0x51, "EOR"),
    extra<Modify<ZeroPageX, ShiftRight, 6>>(0x56, "LSR"),
    extra<Read<AbsoluteY, ExclusiveOr, 4>>(0x59, "EOR"),
    extra<Read<AbsoluteX, ExclusiveOr, 4>>(0x5D, "EOR"),
    extra<Modify<AbsoluteX, ShiftRight, 7>>(0x5E, "LSR"),
    extra<Read<IndexedIndirect, AddWithCarry, 6>>(0x61, "ADC"),
    extra<Modify<Absolute, RotateRight, 6>>(0x6E, "ROR"),
    extra<Read<IndirectIndexed, AddWithCarry, 5>>(0x71, "ADC"),
    extra<Read<ZeroPageX, AddWithCarry, 4>>(0x75, "ADC"),
    extra<Read<AbsoluteX, AddWithCarry, 4>>(0x7D, "ADC"),
    extra<Modify<AbsoluteX, RotateRight, 7>>(0x7E, "ROR"),
    extra<Write<IndexedIndirect, StA, 6>>(0x81, "STA"),
    extra<Read<IndexedIndirect, CmpA, 6>>(0xC1, "CMP"),
    extra<Read<ZeroPageX, CmpA, 4>>(0xD5, "CMP"),
    extra<Modify<ZeroPageX, Increment<-1>, 6>>(0xD6, "DEC"),
    extra<Modify<AbsoluteX, Increment<-1>, 7>>(0xDE, "DEC"),
    extra<Read<IndexedIndirect, SubtractWithBorrow, 6>>(0xE1, "SBC"),
    extra<Read<Absolute, SubtractWithBorrow, 4>>(0xED, "SBC"),
    extra<Read<IndirectIndexed, SubtractWithBorrow, 5>>(0xF1, "SBC"),
    extra<Read<ZeroPageX, SubtractWithBorrow, 4>>(0xF5, "SBC"),
    extra<Implied<SetFlag<&M::Dflag, 1>, 2>>(0xF8, "SED"),
    extra<Read<AbsoluteX, SubtractWithBorrow, 4>>(0xFD, "SBC"),
    extra<Modify<AbsoluteX, Increment<+1>, 7>>(0xFE, "INC"),
};

// Adding or dropping a row means changing this number too. Positions are stored in a uint8_t with
// 0 kept for "no entry", so the list can grow to 255 rows at most before i + 1 wraps to 0.
static_assert(std::size(kOpcodeList) == 151);

// Inverts the list from position order to opcode order. Being constexpr, it lets the whole table
// be worked out during compilation.
constexpr std::array<DispatchEntry, 256> buildDispatch() {
  // The empty braces zero every position first, and opcodeInfo() relies on that to recognise
  // opcodes without a row.
  std::array<DispatchEntry, 256> table{};
  for (size_t i = 0; i < std::size(kOpcodeList); ++i) {
    // BRK, at index 0, gives slot 0x00 position 1, and AND immediate, at index 1, gives slot 0x29
    // position 2. Each opcode must appear in one row: a second row would overwrite the first one's
    // slot without any error, and the count above would still match.
    table[kOpcodeList[i].opcode] = {static_cast<uint8_t>(i + 1), kOpcodeList[i].handler};
  }
  return table;
}

}  // namespace

// The initializer is a constant expression, so the table is ready before any dynamic
// initialization runs, and static constructors elsewhere may use it.
const std::array<DispatchEntry, 256> kDispatch = buildDispatch();

// The rows come in dispatch order, not sorted by opcode, so element i has position i + 1. The span
// views static storage and stays valid for the whole run.
std::span<const OpcodeInfo> opcodeList() {
  return kOpcodeList;
}

// Returns null for an opcode without a row, so callers must test the result. Any uint8_t is a
// valid index into the 256 slots.
const OpcodeInfo* opcodeInfo(uint8_t opcode) {
  const uint8_t position = kDispatch[opcode].position;
  // Undoes the + 1 from buildDispatch(): opcode 0x29 has position 2 and yields kOpcodeList[1].
  // Testing for 0 first also keeps the index from falling to -1.
  return position == 0 ? nullptr : &kOpcodeList[position - 1];
}

}  // namespace tamo

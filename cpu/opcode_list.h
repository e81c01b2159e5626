/*
 * Expands one list of opcodes into compile-time facts: a type per opcode that carries its handler
 * and mnemonic, and an array of opcode bytes whose order gives the positions. The handler text in
 * the list is looked up where the macro is expanded, not where it is defined, so the short names
 * must be declared in this namespace before the first expansion. Other code gets the finished type
 * through Entry and needs none of those names. Moving a row changes the position of each row it
 * passes, and inserting one shifts all rows after it, which alters dispatch although no handler
 * has changed.
 */
#pragma once

// The one table of the processor's opcodes, in dispatch order: an opcode's position is its
// place in the list (1-based), and it decides what may still run in the same pass after it.
// Positions 1-115 are the machine's original table; 116-151 are the documented opcodes it
// lacked. Each line names the opcode, its mnemonic and its handler: an access pattern joined
// with an addressing mode and an operation.
//
// The list is a macro so that each user expands it as it needs: the opcode facts for tools,
// the function table of the plain pass, and one site per opcode in the threaded run loop.
// Outside this file, take an opcode's handler from `opcodes::Entry<opcode>::Handler`.

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "cpu/addressing.h"
#include "cpu/ops_arithmetic.h"
#include "cpu/ops_compare.h"
#include "cpu/ops_control.h"
#include "cpu/ops_load_store.h"
#include "cpu/ops_shift.h"
#include "cpu/ops_stack_flags.h"
#include "cpu/patterns.h"

// clang-format off
#define TAMO_OPCODE_LIST(X) \
  X(0x00, "BRK", Implied<Break, 0>) \
  X(0x29, "AND", Read<Immediate, And, 2>) \
  X(0x2D, "AND", Read<Absolute, And, 4>) \
  X(0x01, "ORA", Read<IndexedIndirect, Or, 6>) \
  X(0x11, "ORA", Read<IndirectIndexed, Or, 5>) \
  X(0x09, "ORA", Read<Immediate, Or, 2>) \
  X(0x0D, "ORA", Read<Absolute, Or, 4>) \
  X(0x05, "ORA", Read<ZeroPage, Or, 3>) \
  X(0x15, "ORA", Read<ZeroPageX, Or, 3>) \
  X(0x06, "ASL", Modify<ZeroPage, ShiftLeft, 5>) \
  X(0x16, "ASL", Modify<ZeroPageX, ShiftLeft, 6>) \
  X(0x69, "ADC", Read<Immediate, AddWithCarry, 2>) \
  X(0x6D, "ADC", Read<Absolute, AddWithCarry, 4>) \
  X(0x65, "ADC", Read<ZeroPage, AddWithCarry, 3>) \
  X(0x0E, "ASL", Modify<Absolute, ShiftLeft, 6>) \
  X(0x0A, "ASL", Modify<mode::Accumulator, ShiftLeft, 2>) \
  X(0x79, "ADC", Read<AbsoluteY, AddWithCarry, 4>) \
  X(0x08, "PHP", Implied<Php, 4>) \
  X(0x2C, "BIT", Read<Absolute, BitTest, 3>) \
  X(0x24, "BIT", Read<ZeroPage, BitTest, 4>) \
  X(0x28, "PLP", Implied<Plp, 4>) \
  X(0x20, "JSR", Jump<Absolute, JumpSubroutine, 6>) \
  X(0x6C, "JMP", Jump<Indirect, JumpIndirect, 5>) \
  X(0x4C, "JMP", Jump<Absolute, JumpAbsolute, 3>) \
  X(0x2A, "ROL", Modify<mode::Accumulator, RotateLeft, 2>) \
  X(0x26, "ROL", Modify<ZeroPage, RotateLeft, 5>) \
  X(0x48, "PHA", Implied<Pha, 3>) \
  X(0x68, "PLA", Implied<Pla, 4>) \
  X(0xEA, "NOP", Implied<Nop, 0>) \
  X(0xB8, "CLV", Implied<SetFlag<reg::Vflag, 0>, 2>) \
  X(0x78, "SEI", Implied<SetFlag<reg::Iflag, 1>, 2>) \
  X(0x38, "SEC", Implied<SetFlag<reg::Cflag, 1>, 2>) \
  X(0x58, "CLI", Implied<SetFlag<reg::Iflag, 0>, 2>) \
  X(0xD8, "CLD", Implied<SetFlag<reg::Dflag, 0>, 2>) \
  X(0x18, "CLC", Implied<SetFlag<reg::Cflag, 0>, 2>) \
  X(0xAA, "TAX", Implied<Transfer<reg::Accumulator, reg::Xreg>, 2>) \
  X(0xA8, "TAY", Implied<Transfer<reg::Accumulator, reg::Yreg>, 2>) \
  X(0x98, "TYA", Implied<Transfer<reg::Yreg, reg::Accumulator>, 2>) \
  X(0x8A, "TXA", Implied<Transfer<reg::Xreg, reg::Accumulator>, 2>) \
  X(0x9A, "TXS", Implied<Transfer<reg::Xreg, reg::sp, false>, 2>) \
  X(0xBA, "TSX", Implied<Transfer<reg::sp, reg::Xreg>, 2>) \
  X(0xB0, "BCS", Branch<reg::Cflag, 1>) \
  X(0x90, "BCC", Branch<reg::Cflag, 0>) \
  X(0x70, "BVS", Branch<reg::Vflag, 1>) \
  X(0x60, "RTS", Jump<mode::Implied, ReturnFromSubroutine, 6>) \
  X(0xB6, "LDX", Read<ZeroPageY, LdX, 4>) \
  X(0xB4, "LDY", Read<ZeroPageX, LdY, 2>) \
  X(0xB5, "LDA", Read<ZeroPageX, LdA, 4>) \
  X(0xB1, "LDA", Read<Checked<IndirectIndexed>, LdA, 5>) \
  X(0xA1, "LDA", Read<IndexedIndirect, LdA, 5>) \
  X(0xB9, "LDA", Read<Checked<AbsoluteY>, LdA, 4>) \
  X(0xA5, "LDA", Read<ZeroPage, LdA, 3>) \
  X(0xBC, "LDY", Read<AbsoluteX, LdY, 4>) \
  X(0xBE, "LDX", Read<AbsoluteY, LdX, 4>) \
  X(0xBD, "LDA", Read<Checked<AbsoluteX>, LdA, 4>) \
  X(0xAD, "LDA", Read<Absolute, LdA, 4>) \
  X(0xAE, "LDX", Read<Absolute, LdX, 4>) \
  X(0xA2, "LDX", Read<Immediate, LdX, 2>) \
  X(0xA6, "LDX", Read<ZeroPage, LdX, 3>) \
  X(0xA0, "LDY", Read<Immediate, LdY, 2>) \
  X(0xAC, "LDY", Read<Absolute, LdY, 4>) \
  X(0xA4, "LDY", Read<ZeroPage, LdY, 2>) \
  X(0xA9, "LDA", Read<Immediate, LdA, 2>) \
  X(0x8D, "STA", Write<Absolute, StA, 4>) \
  X(0x9D, "STA", Write<AbsoluteX, StA, 5>) \
  X(0x99, "STA", Write<AbsoluteY, StA, 5>) \
  X(0x91, "STA", Write<IndirectIndexed, StA, 6>) \
  X(0x85, "STA", Write<ZeroPage, StA, 3>) \
  X(0x95, "STA", Write<ZeroPageX, StA, 4>) \
  X(0x86, "STX", Write<ZeroPage, StX, 3>) \
  X(0x96, "STX", Write<ZeroPageY, StX, 4>) \
  X(0x84, "STY", Write<ZeroPage, StY, 3>) \
  X(0x8C, "STY", Write<Absolute, StY, 4>) \
  X(0x8E, "STX", Write<Absolute, StX, 4>) \
  X(0x94, "STY", Write<ZeroPageX, StY, 4>) \
  X(0xEE, "INC", Modify<Absolute, Increment<+1>, 6>) \
  X(0xF6, "INC", Modify<ZeroPageX, Increment<+1>, 6>) \
  X(0x88, "DEY", Implied<IncrementRegister<reg::Yreg, -1>, 2>) \
  X(0xCA, "DEX", Implied<IncrementRegister<reg::Xreg, -1>, 2>) \
  X(0xC8, "INY", Implied<IncrementRegister<reg::Yreg, +1>, 2>) \
  X(0xCE, "DEC", Modify<Absolute, Increment<-1>, 6>) \
  X(0xC6, "DEC", Modify<ZeroPage, Increment<-1>, 5>) \
  X(0xCD, "CMP", Read<Absolute, CmpA, 4>) \
  X(0xD9, "CMP", Read<AbsoluteY, CmpA, 4>) \
  X(0xDD, "CMP", Read<AbsoluteX, CmpA, 4>) \
  X(0xC9, "CMP", Read<Immediate, CmpA, 2>) \
  X(0xC4, "CPY", Read<ZeroPage, CmpY, 3>) \
  X(0xD1, "CMP", Read<IndirectIndexed, CmpA, 5>) \
  X(0xE0, "CPX", Read<Immediate, CmpX, 2>) \
  X(0xEC, "CPX", Read<Absolute, CmpX, 4>) \
  X(0xC0, "CPY", Read<Immediate, CmpY, 2>) \
  X(0xCC, "CPY", Read<Absolute, CmpY, 4>) \
  X(0xC5, "CMP", Read<ZeroPage, CmpA, 3>) \
  X(0xE4, "CPX", Read<ZeroPage, CmpX, 3>) \
  X(0xE8, "INX", Implied<IncrementRegister<reg::Xreg, +1>, 2>) \
  X(0xE9, "SBC", Read<Immediate, SubtractWithBorrow, 2>) \
  X(0xE5, "SBC", Read<ZeroPage, SubtractWithBorrow, 3>) \
  X(0xF9, "SBC", Read<AbsoluteY, SubtractWithBorrow, 4>) \
  X(0xE6, "INC", Modify<ZeroPage, Increment<+1>, 5>) \
  X(0x10, "BPL", Branch<reg::Nflag, 0>) \
  X(0x40, "RTI", Jump<mode::Implied, ReturnFromInterrupt, 2>) \
  X(0xD0, "BNE", Branch<reg::Zflag, 0>) \
  X(0x50, "BVC", Branch<reg::Vflag, 0>) \
  X(0xF0, "BEQ", Branch<reg::Zflag, 1>) \
  X(0x4A, "LSR", Modify<mode::Accumulator, ShiftRight, 2>) \
  X(0x46, "LSR", Modify<ZeroPage, ShiftRight, 5>) \
  X(0x4E, "LSR", Modify<Absolute, ShiftRight, 6>) \
  X(0x30, "BMI", Branch<reg::Nflag, 1>) \
  X(0x49, "EOR", Read<Immediate, ExclusiveOr, 2>) \
  X(0x4D, "EOR", Read<Absolute, ExclusiveOr, 4>) \
  X(0x55, "EOR", Read<ZeroPageX, ExclusiveOr, 4>) \
  X(0x45, "EOR", Read<ZeroPage, ExclusiveOr, 2>) \
  X(0x76, "ROR", Modify<ZeroPageX, RotateRight, 6>) \
  X(0x6A, "ROR", Modify<mode::Accumulator, RotateRight, 2>) \
  X(0x66, "ROR", Modify<ZeroPage, RotateRight, 5>) \
  /* The documented opcodes the original table lacked, with the 6510's base cycle counts. */ \
  X(0x19, "ORA", OffTable<Read<AbsoluteY, Or, 4>>) \
  X(0x1D, "ORA", OffTable<Read<AbsoluteX, Or, 4>>) \
  X(0x1E, "ASL", OffTable<Modify<AbsoluteX, ShiftLeft, 7>>) \
  X(0x21, "AND", OffTable<Read<IndexedIndirect, And, 6>>) \
  X(0x25, "AND", OffTable<Read<ZeroPage, And, 3>>) \
  X(0x2E, "ROL", OffTable<Modify<Absolute, RotateLeft, 6>>) \
  X(0x31, "AND", OffTable<Read<IndirectIndexed, And, 5>>) \
  X(0x35, "AND", OffTable<Read<ZeroPageX, And, 4>>) \
  X(0x36, "ROL", OffTable<Modify<ZeroPageX, RotateLeft, 6>>) \
  X(0x39, "AND", OffTable<Read<AbsoluteY, And, 4>>) \
  X(0x3D, "AND", OffTable<Read<AbsoluteX, And, 4>>) \
  X(0x3E, "ROL", OffTable<Modify<AbsoluteX, RotateLeft, 7>>) \
  X(0x41, "EOR", OffTable<Read<IndexedIndirect, ExclusiveOr, 6>>) \
  X(0x51, "EOR", OffTable<Read<IndirectIndexed, ExclusiveOr, 5>>) \
  X(0x56, "LSR", OffTable<Modify<ZeroPageX, ShiftRight, 6>>) \
  X(0x59, "EOR", OffTable<Read<AbsoluteY, ExclusiveOr, 4>>) \
  X(0x5D, "EOR", OffTable<Read<AbsoluteX, ExclusiveOr, 4>>) \
  X(0x5E, "LSR", OffTable<Modify<AbsoluteX, ShiftRight, 7>>) \
  X(0x61, "ADC", OffTable<Read<IndexedIndirect, AddWithCarry, 6>>) \
  X(0x6E, "ROR", OffTable<Modify<Absolute, RotateRight, 6>>) \
  X(0x71, "ADC", OffTable<Read<IndirectIndexed, AddWithCarry, 5>>) \
  X(0x75, "ADC", OffTable<Read<ZeroPageX, AddWithCarry, 4>>) \
  X(0x7D, "ADC", OffTable<Read<AbsoluteX, AddWithCarry, 4>>) \
  X(0x7E, "ROR", OffTable<Modify<AbsoluteX, RotateRight, 7>>) \
  X(0x81, "STA", OffTable<Write<IndexedIndirect, StA, 6>>) \
  X(0xC1, "CMP", OffTable<Read<IndexedIndirect, CmpA, 6>>) \
  X(0xD5, "CMP", OffTable<Read<ZeroPageX, CmpA, 4>>) \
  X(0xD6, "DEC", OffTable<Modify<ZeroPageX, Increment<-1>, 6>>) \
  X(0xDE, "DEC", OffTable<Modify<AbsoluteX, Increment<-1>, 7>>) \
  X(0xE1, "SBC", OffTable<Read<IndexedIndirect, SubtractWithBorrow, 6>>) \
  X(0xED, "SBC", OffTable<Read<Absolute, SubtractWithBorrow, 4>>) \
  X(0xF1, "SBC", OffTable<Read<IndirectIndexed, SubtractWithBorrow, 5>>) \
  X(0xF5, "SBC", OffTable<Read<ZeroPageX, SubtractWithBorrow, 4>>) \
  X(0xF8, "SED", OffTable<Implied<SetFlag<reg::Dflag, 1>, 2>>) \
  X(0xFD, "SBC", OffTable<Read<AbsoluteX, SubtractWithBorrow, 4>>) \
  X(0xFE, "INC", OffTable<Modify<AbsoluteX, Increment<+1>, 7>>)
// clang-format on

namespace tamo::opcodes {

using namespace mode;
using namespace op;
using pattern::Branch;
using pattern::Implied;
using pattern::Jump;
using pattern::Modify;
using pattern::OffTable;
using pattern::Read;
using pattern::Write;

using LdA = Load<reg::Accumulator>;
using LdX = Load<reg::Xreg>;
using LdY = Load<reg::Yreg>;
using StA = Store<reg::Accumulator>;
using StX = Store<reg::Xreg>;
using StY = Store<reg::Yreg>;
using CmpA = Compare<reg::Accumulator>;
using CmpX = Compare<reg::Xreg>;
using CmpY = Compare<reg::Yreg>;
// Wraps the mode in three LDA rows: 0xB1, 0xB9 and 0xBD. Rows such as LDX 0xBE and STA 0x9D use
// their indexed modes bare. The wrapper itself is the Mode that Read receives, so Read asks it,
// not the inner mode, for the operand, the byte count and whether reports may be raised. It must
// therefore offer the same members as a plain mode, including the kMode that the facts table
// reads.
template <typename Mode>
using Checked = LimitChecked<Mode>;

// What the list says of one opcode: its handler and mnemonic.
template <uint8_t Opcode>
struct Entry;

// The handler has to be the variadic part because the preprocessor does not treat angle brackets
// as grouping. Read<Immediate, And, 2> arrives as three arguments, and __VA_ARGS__ puts them back
// together with their commas. With a single named parameter the row would not expand. The general
// Entry is declared but never defined, so asking for the handler of an unlisted opcode stops
// compilation instead of giving a default. kMnemonic points to a string literal, so the pointer
// stays valid for the whole run of the program.
#define TAMO_OPCODE_ENTRY(opcode, mnemonic, ...)       \
  template <>                                          \
  struct Entry<opcode> {                               \
    using Handler = __VA_ARGS__;                       \
    static constexpr const char* kMnemonic = mnemonic; \
  };
// Each row becomes a full specialization, so listing an opcode twice is a compile error; this
// keeps every opcode at one position. For 0xF8 the Handler is OffTable<Implied<SetFlag<reg::Dflag,
// 1>, 2>>. OffTable inherits AddressMode and kCycles from the handler inside it and replaces only
// run, so the entry reads like any other. In these rows a bare Implied is the pattern, since the
// using-declaration hides the addressing mode of that name; RTS and RTI must write mode::Implied.
TAMO_OPCODE_LIST(TAMO_OPCODE_ENTRY)
#undef TAMO_OPCODE_ENTRY

#define TAMO_OPCODE_ONLY(opcode, mnemonic, ...) opcode,
constexpr uint8_t kInDispatchOrder[] = {TAMO_OPCODE_LIST(TAMO_OPCODE_ONLY)};
#undef TAMO_OPCODE_ONLY
// Taken from the array, so it follows the list without a number to keep in step; it is 151 now.
// Positions are stored in a uint8_t, which holds them up to 255. A list of all 256 opcodes would
// not fit, as the last position would wrap to 0 and read as no handler.
constexpr size_t kOpcodeCount = std::size(kInDispatchOrder);

// The position (1-based) of an opcode in the list, or 0 when it has no handler.
constexpr uint8_t positionOf(uint8_t opcode) {
  // A linear scan, at most 151 comparisons, which needs no table and can be evaluated in a
  // constant expression. At run time kDispatch gives the same position with a single index, as it
  // is filled from the same list in the same order.
  for (size_t i = 0; i < kOpcodeCount; ++i) {
    // The index starts at 0 and positions at 1, hence the added one. Opcode 0x00 is found at index
    // 0 and gives 1, 0x29 at index 1 gives 2, and 0x19, the first row wrapped in OffTable, at
    // index 115 gives 116.
    if (kInDispatchOrder[i] == opcode) return static_cast<uint8_t>(i + 1);
  }
  // Reached only after the whole list has failed to match, as for 0x02. Zero cannot be mistaken
  // for a real position, not even that of opcode 0x00, which is 1.
  return 0;
}

}  // namespace tamo::opcodes

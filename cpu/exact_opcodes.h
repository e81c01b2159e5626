#pragma once

// The exact 6510's 256 opcodes: access pattern x addressing mode x operation, with the
// base cycle count; the patterns add the page-crossing and branch extras.

#include <array>

#include "cpu/exact_patterns.h"
#include "cpu/ops_control.h"
#include "cpu/ops_load_store.h"
#include "cpu/ops_stack_flags.h"

namespace tamo::exact {

using op::And;
using op::BitTest;
using op::ExclusiveOr;
using op::Increment;
using op::Or;
using op::RotateLeft;
using op::RotateRight;
using op::ShiftLeft;
using op::ShiftRight;
using Adc = op::AddWithCarryNmos;
using Sbc = op::SubtractWithBorrowNmos;
using Nop = op::Nop;
using LdA = op::Load<reg::Accumulator>;
using LdX = op::Load<reg::Xreg>;
using LdY = op::Load<reg::Yreg>;
using StA = op::Store<reg::Accumulator>;
using StX = op::Store<reg::Xreg>;
using StY = op::Store<reg::Yreg>;
using CmpA = op::Compare<reg::Accumulator>;
using CmpX = op::Compare<reg::Xreg>;
using CmpY = op::Compare<reg::Yreg>;
using Inc = Increment<+1>;
using Dec = Increment<-1>;
template <reg::Register Flag, uint8_t Value>
using Set = op::SetFlag<Flag, Value>;
template <reg::Register From, reg::Register To>
using Transfer = op::Transfer<From, To>;
using Txs = op::Transfer<reg::Xreg, reg::sp, false>;
template <typename Modify, typename Then>
using Combo = op::ModifyThen<Modify, Then>;
using Slo = Combo<ShiftLeft, Or>;
using Rla = Combo<RotateLeft, And>;
using Sre = Combo<ShiftRight, ExclusiveOr>;
using Rra = Combo<RotateRight, Adc>;
using Dcp = Combo<Dec, CmpA>;
using Isc = Combo<Inc, Sbc>;
using IndX = IndexedIndirect;
using IndY = IndirectIndexed;
using Zp = ZeroPage;
using ZpX = ZeroPageX;
using ZpY = ZeroPageY;
using Abs = Absolute;
using AbsX = AbsoluteX;
using AbsY = AbsoluteY;
using Imm = Immediate;
using Acc = Accumulator;

template <typename C>
constexpr std::array<Next (*)(C&, uint16_t), 256> opcodeTable() {
  return {
      &Break::run<C>,                                              // 00 BRK
      &Read<IndX, Or, 6>::run<C>,                                  // 01 ORA (zp,X)
      &Jam::run<C>,                                                // 02 JAM
      &Modify<IndX, Slo, 8>::run<C>,                               // 03 SLO (zp,X)
      &Read<Zp, Nop, 3>::run<C>,                                   // 04 NOP zp
      &Read<Zp, Or, 3>::run<C>,                                    // 05 ORA zp
      &Modify<Zp, ShiftLeft, 5>::run<C>,                           // 06 ASL zp
      &Modify<Zp, Slo, 5>::run<C>,                                 // 07 SLO zp
      &Push<StatusForPush>::run<C>,                                // 08 PHP
      &Read<Imm, Or, 2>::run<C>,                                   // 09 ORA #
      &Modify<Acc, ShiftLeft, 2>::run<C>,                          // 0A ASL A
      &Read<Imm, op::AndCopyCarry, 2>::run<C>,                     // 0B ANC #
      &Read<Abs, Nop, 4>::run<C>,                                  // 0C NOP abs
      &Read<Abs, Or, 4>::run<C>,                                   // 0D ORA abs
      &Modify<Abs, ShiftLeft, 6>::run<C>,                          // 0E ASL abs
      &Modify<Abs, Slo, 6>::run<C>,                                // 0F SLO abs
      &Branch<reg::Nflag, 0>::run<C>,                              // 10 BPL
      &Read<IndY, Or, 5>::run<C>,                                  // 11 ORA (zp),Y
      &Jam::run<C>,                                                // 12 JAM
      &Modify<IndY, Slo, 8>::run<C>,                               // 13 SLO (zp),Y
      &Read<ZpX, Nop, 4>::run<C>,                                  // 14 NOP zp,X
      &Read<ZpX, Or, 4>::run<C>,                                   // 15 ORA zp,X
      &Modify<ZpX, ShiftLeft, 6>::run<C>,                          // 16 ASL zp,X
      &Modify<ZpX, Slo, 6>::run<C>,                                // 17 SLO zp,X
      &Implied<Set<reg::Cflag, 0>, 2>::run<C>,                     // 18 CLC
      &Read<AbsY, Or, 4>::run<C>,                                  // 19 ORA abs,Y
      &Implied<Nop, 2>::run<C>,                                    // 1A NOP
      &Modify<AbsY, Slo, 7>::run<C>,                               // 1B SLO abs,Y
      &Read<AbsX, Nop, 4>::run<C>,                                 // 1C NOP abs,X
      &Read<AbsX, Or, 4>::run<C>,                                  // 1D ORA abs,X
      &Modify<AbsX, ShiftLeft, 7>::run<C>,                         // 1E ASL abs,X
      &Modify<AbsX, Slo, 7>::run<C>,                               // 1F SLO abs,X
      &JumpSubroutine::run<C>,                                     // 20 JSR abs
      &Read<IndX, And, 6>::run<C>,                                 // 21 AND (zp,X)
      &Jam::run<C>,                                                // 22 JAM
      &Modify<IndX, Rla, 8>::run<C>,                               // 23 RLA (zp,X)
      &Read<Zp, BitTest, 3>::run<C>,                               // 24 BIT zp
      &Read<Zp, And, 3>::run<C>,                                   // 25 AND zp
      &Modify<Zp, RotateLeft, 5>::run<C>,                          // 26 ROL zp
      &Modify<Zp, Rla, 5>::run<C>,                                 // 27 RLA zp
      &PullStatus::run<C>,                                         // 28 PLP
      &Read<Imm, And, 2>::run<C>,                                  // 29 AND #
      &Modify<Acc, RotateLeft, 2>::run<C>,                         // 2A ROL A
      &Read<Imm, op::AndCopyCarry, 2>::run<C>,                     // 2B ANC #
      &Read<Abs, BitTest, 4>::run<C>,                              // 2C BIT abs
      &Read<Abs, And, 4>::run<C>,                                  // 2D AND abs
      &Modify<Abs, RotateLeft, 6>::run<C>,                         // 2E ROL abs
      &Modify<Abs, Rla, 6>::run<C>,                                // 2F RLA abs
      &Branch<reg::Nflag, 1>::run<C>,                              // 30 BMI
      &Read<IndY, And, 5>::run<C>,                                 // 31 AND (zp),Y
      &Jam::run<C>,                                                // 32 JAM
      &Modify<IndY, Rla, 8>::run<C>,                               // 33 RLA (zp),Y
      &Read<ZpX, Nop, 4>::run<C>,                                  // 34 NOP zp,X
      &Read<ZpX, And, 4>::run<C>,                                  // 35 AND zp,X
      &Modify<ZpX, RotateLeft, 6>::run<C>,                         // 36 ROL zp,X
      &Modify<ZpX, Rla, 6>::run<C>,                                // 37 RLA zp,X
      &Implied<Set<reg::Cflag, 1>, 2>::run<C>,                     // 38 SEC
      &Read<AbsY, And, 4>::run<C>,                                 // 39 AND abs,Y
      &Implied<Nop, 2>::run<C>,                                    // 3A NOP
      &Modify<AbsY, Rla, 7>::run<C>,                               // 3B RLA abs,Y
      &Read<AbsX, Nop, 4>::run<C>,                                 // 3C NOP abs,X
      &Read<AbsX, And, 4>::run<C>,                                 // 3D AND abs,X
      &Modify<AbsX, RotateLeft, 7>::run<C>,                        // 3E ROL abs,X
      &Modify<AbsX, Rla, 7>::run<C>,                               // 3F RLA abs,X
      &ReturnFromInterrupt::run<C>,                                // 40 RTI
      &Read<IndX, ExclusiveOr, 6>::run<C>,                         // 41 EOR (zp,X)
      &Jam::run<C>,                                                // 42 JAM
      &Modify<IndX, Sre, 8>::run<C>,                               // 43 SRE (zp,X)
      &Read<Zp, Nop, 3>::run<C>,                                   // 44 NOP zp
      &Read<Zp, ExclusiveOr, 3>::run<C>,                           // 45 EOR zp
      &Modify<Zp, ShiftRight, 5>::run<C>,                          // 46 LSR zp
      &Modify<Zp, Sre, 5>::run<C>,                                 // 47 SRE zp
      &Push<StA>::run<C>,                                          // 48 PHA
      &Read<Imm, ExclusiveOr, 2>::run<C>,                          // 49 EOR #
      &Modify<Acc, ShiftRight, 2>::run<C>,                         // 4A LSR A
      &Read<Imm, op::AndShiftRight, 2>::run<C>,                    // 4B ALR #
      &JumpAbsolute::run<C>,                                       // 4C JMP abs
      &Read<Abs, ExclusiveOr, 4>::run<C>,                          // 4D EOR abs
      &Modify<Abs, ShiftRight, 6>::run<C>,                         // 4E LSR abs
      &Modify<Abs, Sre, 6>::run<C>,                                // 4F SRE abs
      &Branch<reg::Vflag, 0>::run<C>,                              // 50 BVC
      &Read<IndY, ExclusiveOr, 5>::run<C>,                         // 51 EOR (zp),Y
      &Jam::run<C>,                                                // 52 JAM
      &Modify<IndY, Sre, 8>::run<C>,                               // 53 SRE (zp),Y
      &Read<ZpX, Nop, 4>::run<C>,                                  // 54 NOP zp,X
      &Read<ZpX, ExclusiveOr, 4>::run<C>,                          // 55 EOR zp,X
      &Modify<ZpX, ShiftRight, 6>::run<C>,                         // 56 LSR zp,X
      &Modify<ZpX, Sre, 6>::run<C>,                                // 57 SRE zp,X
      &SetInterruptMask<0>::run<C>,                                // 58 CLI
      &Read<AbsY, ExclusiveOr, 4>::run<C>,                         // 59 EOR abs,Y
      &Implied<Nop, 2>::run<C>,                                    // 5A NOP
      &Modify<AbsY, Sre, 7>::run<C>,                               // 5B SRE abs,Y
      &Read<AbsX, Nop, 4>::run<C>,                                 // 5C NOP abs,X
      &Read<AbsX, ExclusiveOr, 4>::run<C>,                         // 5D EOR abs,X
      &Modify<AbsX, ShiftRight, 7>::run<C>,                        // 5E LSR abs,X
      &Modify<AbsX, Sre, 7>::run<C>,                               // 5F SRE abs,X
      &ReturnFromSubroutine::run<C>,                               // 60 RTS
      &Read<IndX, Adc, 6>::run<C>,                                 // 61 ADC (zp,X)
      &Jam::run<C>,                                                // 62 JAM
      &Modify<IndX, Rra, 8>::run<C>,                               // 63 RRA (zp,X)
      &Read<Zp, Nop, 3>::run<C>,                                   // 64 NOP zp
      &Read<Zp, Adc, 3>::run<C>,                                   // 65 ADC zp
      &Modify<Zp, RotateRight, 5>::run<C>,                         // 66 ROR zp
      &Modify<Zp, Rra, 5>::run<C>,                                 // 67 RRA zp
      &Pull<LdA>::run<C>,                                          // 68 PLA
      &Read<Imm, Adc, 2>::run<C>,                                  // 69 ADC #
      &Modify<Acc, RotateRight, 2>::run<C>,                        // 6A ROR A
      &Read<Imm, op::AndRotateRight, 2>::run<C>,                   // 6B ARR #
      &JumpIndirect::run<C>,                                       // 6C JMP (abs)
      &Read<Abs, Adc, 4>::run<C>,                                  // 6D ADC abs
      &Modify<Abs, RotateRight, 6>::run<C>,                        // 6E ROR abs
      &Modify<Abs, Rra, 6>::run<C>,                                // 6F RRA abs
      &Branch<reg::Vflag, 1>::run<C>,                              // 70 BVS
      &Read<IndY, Adc, 5>::run<C>,                                 // 71 ADC (zp),Y
      &Jam::run<C>,                                                // 72 JAM
      &Modify<IndY, Rra, 8>::run<C>,                               // 73 RRA (zp),Y
      &Read<ZpX, Nop, 4>::run<C>,                                  // 74 NOP zp,X
      &Read<ZpX, Adc, 4>::run<C>,                                  // 75 ADC zp,X
      &Modify<ZpX, RotateRight, 6>::run<C>,                        // 76 ROR zp,X
      &Modify<ZpX, Rra, 6>::run<C>,                                // 77 RRA zp,X
      &SetInterruptMask<1>::run<C>,                                // 78 SEI
      &Read<AbsY, Adc, 4>::run<C>,                                 // 79 ADC abs,Y
      &Implied<Nop, 2>::run<C>,                                    // 7A NOP
      &Modify<AbsY, Rra, 7>::run<C>,                               // 7B RRA abs,Y
      &Read<AbsX, Nop, 4>::run<C>,                                 // 7C NOP abs,X
      &Read<AbsX, Adc, 4>::run<C>,                                 // 7D ADC abs,X
      &Modify<AbsX, RotateRight, 7>::run<C>,                       // 7E ROR abs,X
      &Modify<AbsX, Rra, 7>::run<C>,                               // 7F RRA abs,X
      &Read<Imm, Nop, 2>::run<C>,                                  // 80 NOP #
      &Write<IndX, StA, 6>::run<C>,                                // 81 STA (zp,X)
      &Read<Imm, Nop, 2>::run<C>,                                  // 82 NOP #
      &Write<IndX, op::StoreAX, 6>::run<C>,                        // 83 SAX (zp,X)
      &Write<Zp, StY, 3>::run<C>,                                  // 84 STY zp
      &Write<Zp, StA, 3>::run<C>,                                  // 85 STA zp
      &Write<Zp, StX, 3>::run<C>,                                  // 86 STX zp
      &Write<Zp, op::StoreAX, 3>::run<C>,                          // 87 SAX zp
      &Implied<op::IncrementRegister<reg::Yreg, -1>, 2>::run<C>,   // 88 DEY
      &Read<Imm, Nop, 2>::run<C>,                                  // 89 NOP #
      &Implied<Transfer<reg::Xreg, reg::Accumulator>, 2>::run<C>,  // 8A TXA
      &Read<Imm, op::AndXImmediate, 2>::run<C>,                    // 8B ANE #
      &Write<Abs, StY, 4>::run<C>,                                 // 8C STY abs
      &Write<Abs, StA, 4>::run<C>,                                 // 8D STA abs
      &Write<Abs, StX, 4>::run<C>,                                 // 8E STX abs
      &Write<Abs, op::StoreAX, 4>::run<C>,                         // 8F SAX abs
      &Branch<reg::Cflag, 0>::run<C>,                              // 90 BCC
      &Write<IndY, StA, 6>::run<C>,                                // 91 STA (zp),Y
      &Jam::run<C>,                                                // 92 JAM
      &StoreAndHigh<IndY, op::StoreAXHigh>::run<C>,                // 93 SHA (zp),Y
      &Write<ZpX, StY, 4>::run<C>,                                 // 94 STY zp,X
      &Write<ZpX, StA, 4>::run<C>,                                 // 95 STA zp,X
      &Write<ZpY, StX, 4>::run<C>,                                 // 96 STX zp,Y
      &Write<ZpY, op::StoreAX, 4>::run<C>,                         // 97 SAX zp,Y
      &Implied<Transfer<reg::Yreg, reg::Accumulator>, 2>::run<C>,  // 98 TYA
      &Write<AbsY, StA, 5>::run<C>,                                // 99 STA abs,Y
      &Implied<Txs, 2>::run<C>,                                    // 9A TXS
      &StoreAndHigh<AbsY, op::StackFromAX>::run<C>,                // 9B TAS abs,Y
      &StoreAndHigh<AbsX, StY>::run<C>,                            // 9C SHY abs,X
      &Write<AbsX, StA, 5>::run<C>,                                // 9D STA abs,X
      &StoreAndHigh<AbsY, StX>::run<C>,                            // 9E SHX abs,Y
      &StoreAndHigh<AbsY, op::StoreAXHigh>::run<C>,                // 9F SHA abs,Y
      &Read<Imm, LdY, 2>::run<C>,                                  // A0 LDY #
      &Read<IndX, LdA, 6>::run<C>,                                 // A1 LDA (zp,X)
      &Read<Imm, LdX, 2>::run<C>,                                  // A2 LDX #
      &Read<IndX, op::LoadAX, 6>::run<C>,                          // A3 LAX (zp,X)
      &Read<Zp, LdY, 3>::run<C>,                                   // A4 LDY zp
      &Read<Zp, LdA, 3>::run<C>,                                   // A5 LDA zp
      &Read<Zp, LdX, 3>::run<C>,                                   // A6 LDX zp
      &Read<Zp, op::LoadAX, 3>::run<C>,                            // A7 LAX zp
      &Implied<Transfer<reg::Accumulator, reg::Yreg>, 2>::run<C>,  // A8 TAY
      &Read<Imm, LdA, 2>::run<C>,                                  // A9 LDA #
      &Implied<Transfer<reg::Accumulator, reg::Xreg>, 2>::run<C>,  // AA TAX
      &Read<Imm, op::LoadAXImmediate, 2>::run<C>,                  // AB LXA #
      &Read<Abs, LdY, 4>::run<C>,                                  // AC LDY abs
      &Read<Abs, LdA, 4>::run<C>,                                  // AD LDA abs
      &Read<Abs, LdX, 4>::run<C>,                                  // AE LDX abs
      &Read<Abs, op::LoadAX, 4>::run<C>,                           // AF LAX abs
      &Branch<reg::Cflag, 1>::run<C>,                              // B0 BCS
      &Read<IndY, LdA, 5>::run<C>,                                 // B1 LDA (zp),Y
      &Jam::run<C>,                                                // B2 JAM
      &Read<IndY, op::LoadAX, 5>::run<C>,                          // B3 LAX (zp),Y
      &Read<ZpX, LdY, 4>::run<C>,                                  // B4 LDY zp,X
      &Read<ZpX, LdA, 4>::run<C>,                                  // B5 LDA zp,X
      &Read<ZpY, LdX, 4>::run<C>,                                  // B6 LDX zp,Y
      &Read<ZpY, op::LoadAX, 4>::run<C>,                           // B7 LAX zp,Y
      &Implied<Set<reg::Vflag, 0>, 2>::run<C>,                     // B8 CLV
      &Read<AbsY, LdA, 4>::run<C>,                                 // B9 LDA abs,Y
      &Implied<Transfer<reg::sp, reg::Xreg>, 2>::run<C>,           // BA TSX
      &Read<AbsY, op::LoadAXStack, 4>::run<C>,                     // BB LAS abs,Y
      &Read<AbsX, LdY, 4>::run<C>,                                 // BC LDY abs,X
      &Read<AbsX, LdA, 4>::run<C>,                                 // BD LDA abs,X
      &Read<AbsY, LdX, 4>::run<C>,                                 // BE LDX abs,Y
      &Read<AbsY, op::LoadAX, 4>::run<C>,                          // BF LAX abs,Y
      &Read<Imm, CmpY, 2>::run<C>,                                 // C0 CPY #
      &Read<IndX, CmpA, 6>::run<C>,                                // C1 CMP (zp,X)
      &Read<Imm, Nop, 2>::run<C>,                                  // C2 NOP #
      &Modify<IndX, Dcp, 8>::run<C>,                               // C3 DCP (zp,X)
      &Read<Zp, CmpY, 3>::run<C>,                                  // C4 CPY zp
      &Read<Zp, CmpA, 3>::run<C>,                                  // C5 CMP zp
      &Modify<Zp, Dec, 5>::run<C>,                                 // C6 DEC zp
      &Modify<Zp, Dcp, 5>::run<C>,                                 // C7 DCP zp
      &Implied<op::IncrementRegister<reg::Yreg, +1>, 2>::run<C>,   // C8 INY
      &Read<Imm, CmpA, 2>::run<C>,                                 // C9 CMP #
      &Implied<op::IncrementRegister<reg::Xreg, -1>, 2>::run<C>,   // CA DEX
      &Read<Imm, op::SubtractFromAX, 2>::run<C>,                   // CB SBX #
      &Read<Abs, CmpY, 4>::run<C>,                                 // CC CPY abs
      &Read<Abs, CmpA, 4>::run<C>,                                 // CD CMP abs
      &Modify<Abs, Dec, 6>::run<C>,                                // CE DEC abs
      &Modify<Abs, Dcp, 6>::run<C>,                                // CF DCP abs
      &Branch<reg::Zflag, 0>::run<C>,                              // D0 BNE
      &Read<IndY, CmpA, 5>::run<C>,                                // D1 CMP (zp),Y
      &Jam::run<C>,                                                // D2 JAM
      &Modify<IndY, Dcp, 8>::run<C>,                               // D3 DCP (zp),Y
      &Read<ZpX, Nop, 4>::run<C>,                                  // D4 NOP zp,X
      &Read<ZpX, CmpA, 4>::run<C>,                                 // D5 CMP zp,X
      &Modify<ZpX, Dec, 6>::run<C>,                                // D6 DEC zp,X
      &Modify<ZpX, Dcp, 6>::run<C>,                                // D7 DCP zp,X
      &Implied<Set<reg::Dflag, 0>, 2>::run<C>,                     // D8 CLD
      &Read<AbsY, CmpA, 4>::run<C>,                                // D9 CMP abs,Y
      &Implied<Nop, 2>::run<C>,                                    // DA NOP
      &Modify<AbsY, Dcp, 7>::run<C>,                               // DB DCP abs,Y
      &Read<AbsX, Nop, 4>::run<C>,                                 // DC NOP abs,X
      &Read<AbsX, CmpA, 4>::run<C>,                                // DD CMP abs,X
      &Modify<AbsX, Dec, 7>::run<C>,                               // DE DEC abs,X
      &Modify<AbsX, Dcp, 7>::run<C>,                               // DF DCP abs,X
      &Read<Imm, CmpX, 2>::run<C>,                                 // E0 CPX #
      &Read<IndX, Sbc, 6>::run<C>,                                 // E1 SBC (zp,X)
      &Read<Imm, Nop, 2>::run<C>,                                  // E2 NOP #
      &Modify<IndX, Isc, 8>::run<C>,                               // E3 ISC (zp,X)
      &Read<Zp, CmpX, 3>::run<C>,                                  // E4 CPX zp
      &Read<Zp, Sbc, 3>::run<C>,                                   // E5 SBC zp
      &Modify<Zp, Inc, 5>::run<C>,                                 // E6 INC zp
      &Modify<Zp, Isc, 5>::run<C>,                                 // E7 ISC zp
      &Implied<op::IncrementRegister<reg::Xreg, +1>, 2>::run<C>,   // E8 INX
      &Read<Imm, Sbc, 2>::run<C>,                                  // E9 SBC #
      &Implied<Nop, 2>::run<C>,                                    // EA NOP
      &Read<Imm, Sbc, 2>::run<C>,                                  // EB SBC #
      &Read<Abs, CmpX, 4>::run<C>,                                 // EC CPX abs
      &Read<Abs, Sbc, 4>::run<C>,                                  // ED SBC abs
      &Modify<Abs, Inc, 6>::run<C>,                                // EE INC abs
      &Modify<Abs, Isc, 6>::run<C>,                                // EF ISC abs
      &Branch<reg::Zflag, 1>::run<C>,                              // F0 BEQ
      &Read<IndY, Sbc, 5>::run<C>,                                 // F1 SBC (zp),Y
      &Jam::run<C>,                                                // F2 JAM
      &Modify<IndY, Isc, 8>::run<C>,                               // F3 ISC (zp),Y
      &Read<ZpX, Nop, 4>::run<C>,                                  // F4 NOP zp,X
      &Read<ZpX, Sbc, 4>::run<C>,                                  // F5 SBC zp,X
      &Modify<ZpX, Inc, 6>::run<C>,                                // F6 INC zp,X
      &Modify<ZpX, Isc, 6>::run<C>,                                // F7 ISC zp,X
      &Implied<Set<reg::Dflag, 1>, 2>::run<C>,                     // F8 SED
      &Read<AbsY, Sbc, 4>::run<C>,                                 // F9 SBC abs,Y
      &Implied<Nop, 2>::run<C>,                                    // FA NOP
      &Modify<AbsY, Isc, 7>::run<C>,                               // FB ISC abs,Y
      &Read<AbsX, Nop, 4>::run<C>,                                 // FC NOP abs,X
      &Read<AbsX, Sbc, 4>::run<C>,                                 // FD SBC abs,X
      &Modify<AbsX, Inc, 7>::run<C>,                               // FE INC abs,X
      &Modify<AbsX, Isc, 7>::run<C>,                               // FF ISC abs,X
  };
}

}  // namespace tamo::exact

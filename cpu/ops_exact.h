#pragma once

// Operations the exact 6510 has beyond the table processor's: decimal ADC and SBC with the
// NMOS flags, the undocumented combinations, and the status byte as the chip pushes and
// pulls it (no B flag of its own, bit 5 always set).

#include <cstdint>

#include "cpu/ops_arithmetic.h"
#include "cpu/ops_compare.h"
#include "cpu/ops_shift.h"
#include "cpu/patterns.h"

namespace tamo::op {

// With D set: Z from the binary sum, N and V from the sum after the low-digit correction
// only, C from the fully corrected sum.
struct AddWithCarryNmos {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    if (m.Dflag == 0) return AddWithCarry::apply(m, operand);
    const unsigned a = m.Accumulator;
    unsigned low = (a & 0x0F) + (operand & 0x0F) + m.Cflag;
    if (low > 9) low += 6;
    unsigned high = (a >> 4) + (operand >> 4) + (low > 0x0F);
    m.Zflag = ((a + operand + m.Cflag) & 0xFF) == 0;
    m.Nflag = (high >> 3) & 1;
    m.Vflag = ((((high << 4) ^ a) & ~(a ^ operand)) >> 7) & 1;
    if (high > 9) high += 6;
    m.Cflag = high > 0x0F;
    m.Accumulator = static_cast<uint8_t>(high << 4 | (low & 0x0F));
  }
};

// With D set the flags are those of the binary subtraction; only A is corrected.
struct SubtractWithBorrowNmos {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    if (m.Dflag == 0) return SubtractWithBorrow::apply(m, operand);
    const int a = m.Accumulator;
    int low = (a & 0x0F) - (operand & 0x0F) - (1 - m.Cflag);
    int high = (a >> 4) - (operand >> 4);
    if (low < 0) {
      low -= 6;
      --high;
    }
    if (high < 0) high -= 6;
    SubtractWithBorrow::apply(m, operand);
    m.Accumulator = static_cast<uint8_t>(high << 4 | (low & 0x0F));
  }
};

// A read-modify-write followed by an operation on its result: SLO, RLA, SRE, RRA, DCP, ISC.
template <typename Modify, typename Then>
struct ModifyThen {
  template <typename State>
  static uint8_t apply(State& m, uint8_t operand) {
    const uint8_t result = Modify::apply(m, operand);
    Then::apply(m, result);
    return result;
  }
};

// LAX: A and X both take the operand.
struct LoadAX {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator = m.Xreg = operand;
    pattern::setZN(m, operand);
  }
};

struct StoreAX {
  template <typename State>
  static uint8_t source(const State& m) {
    return m.Accumulator & m.Xreg;
  }
};

// ANC: AND, then C is a copy of N.
struct AndCopyCarry {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    And::apply(m, operand);
    m.Cflag = m.Nflag;
  }
};

// ALR: AND, then LSR A.
struct AndShiftRight {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator = ShiftRight::apply(m, m.Accumulator & operand);
  }
};

// ARR: AND, then ROR A, with C and V from bits 6 and 5 of the result; in decimal mode the
// result is corrected digit by digit from the AND's value.
struct AndRotateRight {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    const unsigned anded = m.Accumulator & operand;
    unsigned result = anded >> 1 | m.Cflag << 7;
    if (m.Dflag == 0) {
      pattern::setZN(m, static_cast<uint8_t>(result));
      m.Cflag = (result >> 6) & 1;
      m.Vflag = ((result >> 6) ^ (result >> 5)) & 1;
    } else {
      m.Nflag = m.Cflag;
      m.Zflag = result == 0;
      m.Vflag = ((anded ^ result) >> 6) & 1;
      if ((anded & 0x0F) + (anded & 0x01) > 5) result = (result & 0xF0) | ((result + 6) & 0x0F);
      m.Cflag = (anded & 0xF0) + (anded & 0x10) > 0x50;
      if (m.Cflag) result += 0x60;
    }
    m.Accumulator = static_cast<uint8_t>(result);
  }
};

// SBX: X = (A AND X) - operand, C as a compare sets it; D is not consulted.
struct SubtractFromAX {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    const int difference = (m.Accumulator & m.Xreg) - operand;
    m.Cflag = difference >= 0;
    m.Xreg = static_cast<uint8_t>(difference);
    pattern::setZN(m, m.Xreg);
  }
};

// LAS: A, X and SP all take operand AND SP.
struct LoadAXStack {
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator = m.Xreg = m.sp = m.sp & operand;
    pattern::setZN(m, m.sp);
  }
};

// The unstable immediates ANE and LXA mix A with a constant that varies from chip to
// chip; $EE is the value most often measured.
constexpr uint8_t kUnstableConstant = 0xEE;

struct AndXImmediate {  // ANE
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    m.Accumulator = (m.Accumulator | kUnstableConstant) & m.Xreg & operand;
    pattern::setZN(m, m.Accumulator);
  }
};

struct LoadAXImmediate {  // LXA
  template <typename State>
  static void apply(State& m, uint8_t operand) {
    LoadAX::apply(m, (m.Accumulator | kUnstableConstant) & operand);
  }
};

// Sources of the stores that AND their value with the address's high byte + 1.
struct StoreAXHigh {  // SHA
  template <typename State>
  static uint8_t source(const State& m) {
    return m.Accumulator & m.Xreg;
  }
};
struct StackFromAX {  // TAS: SP = A AND X, then stored like SHA
  template <typename State>
  static uint8_t source(State& m) {
    return m.sp = m.Accumulator & m.Xreg;
  }
};

// The status byte as pushed: bit 5 always set, bit 4 set by BRK and PHP only.
template <typename State>
uint8_t pushedStatus(const State& m, bool breakBit) {
  return static_cast<uint8_t>(m.Nflag << 7 | m.Vflag << 6 | 0x20 | breakBit << 4 | m.Dflag << 3 |
                              m.Iflag << 2 | m.Zflag << 1 | m.Cflag);
}

// PLP and RTI: bits 4 and 5 of the pulled byte are no flags; Bflag keeps its value.
template <typename State>
void pullStatus(State& m, uint8_t status) {
  m.Nflag = (status >> 7) & 1;
  m.Vflag = (status >> 6) & 1;
  m.Dflag = (status >> 3) & 1;
  m.Iflag = (status >> 2) & 1;
  m.Zflag = (status >> 1) & 1;
  m.Cflag = status & 1;
}

}  // namespace tamo::op

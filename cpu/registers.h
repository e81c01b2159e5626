#pragma once

// Names of the processor's 8-bit registers and flag bytes, for handlers that work on either
// the machine record or a pass's local copy of its registers: both have fields of these names.

#include <cstdint>

namespace tamo::reg {

enum Register : uint8_t {
  Accumulator,
  Xreg,
  Yreg,
  sp,
  Nflag,
  Vflag,
  Bflag,
  Dflag,
  Iflag,
  Zflag,
  Cflag
};

template <Register R, typename State>
constexpr auto& field(State& s) {
  if constexpr (R == Accumulator)
    return s.Accumulator;
  else if constexpr (R == Xreg)
    return s.Xreg;
  else if constexpr (R == Yreg)
    return s.Yreg;
  else if constexpr (R == sp)
    return s.sp;
  else if constexpr (R == Nflag)
    return s.Nflag;
  else if constexpr (R == Vflag)
    return s.Vflag;
  else if constexpr (R == Bflag)
    return s.Bflag;
  else if constexpr (R == Dflag)
    return s.Dflag;
  else if constexpr (R == Iflag)
    return s.Iflag;
  else if constexpr (R == Zflag)
    return s.Zflag;
  else
    return s.Cflag;
}

}  // namespace tamo::reg

namespace tamo {

// The machine record behind a state: the state itself when it is the record, or the record a
// pass's local copy of the registers belongs to. Memory, work fields (`LOBYTE`, `address` ...)
// and bookkeeping are always reached through it.
template <typename State>
constexpr auto& record(State& s) {
  if constexpr (requires { s.record(); }) {
    return s.record();
  } else {
    return s;
  }
}

// The processor's own registers: what a component that owns them holds. The field names are
// the ones every handler uses, so a machine can also run the handlers on a record of its own.
struct Registers6510 {
  int32_t PC = 0;
  uint8_t Accumulator = 0;
  uint8_t Xreg = 0;
  uint8_t Yreg = 0;
  uint8_t sp = 0;
  uint8_t Nflag = 0;
  uint8_t Vflag = 0;
  uint8_t Bflag = 0;
  uint8_t Dflag = 0;
  uint8_t Iflag = 0;
  uint8_t Zflag = 0;
  uint8_t Cflag = 0;
  bool operator==(const Registers6510&) const = default;
  template <typename Archive>
  void serialize(Archive& a) {
    a(PC, Accumulator, Xreg, Yreg, sp, Nflag, Vflag, Bflag, Dflag, Iflag, Zflag, Cflag);
  }
};

// Intermediate results a state may want to keep (a machine that shows them): a state with
// noteCompare/noteShift/noteBitTest is told them, any other state pays nothing.
template <typename State>
constexpr void noteCompare(State& s, uint8_t operand) {
  if constexpr (requires { s.noteCompare(operand); }) s.noteCompare(operand);
}
template <typename State>
constexpr void noteShift(State& s, uint8_t result) {
  if constexpr (requires { s.noteShift(result); }) s.noteShift(result);
}
template <typename State>
constexpr void noteBitTest(State& s, int16_t anded) {
  if constexpr (requires { s.noteBitTest(anded); }) s.noteBitTest(anded);
}

}  // namespace tamo

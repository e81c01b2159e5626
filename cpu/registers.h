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

}  // namespace tamo

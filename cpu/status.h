#pragma once

// Packing the seven flag bytes into the status byte `cpustat` and taking a pulled byte
// apart, for any state with the record's field names.

#include <cstdint>

#include "cpu/registers.h"

namespace tamo {

template <typename State>
void packStatus(State& m) {
  record(m).cpustat = 0;
  if (m.Nflag == 1) record(m).cpustat = 128;
  if (m.Vflag == 1) record(m).cpustat += 64;
  if (record(m).LogicalFlag == 1) record(m).cpustat += 32;
  if (m.Bflag == 1) record(m).cpustat += 16;
  if (m.Dflag == 1) record(m).cpustat += 8;
  if (m.Iflag == 1) record(m).cpustat += 4;
  if (m.Zflag == 1) record(m).cpustat += 2;
  if (m.Cflag == 1) record(m).cpustat += 1;
}

// Bit 5 is not a flag of its own: LogicalFlag stays 1.
template <typename State>
void unpackStatus(State& m, uint8_t status) {
  record(m).cpustat = status;
  m.Nflag = (status >> 7) & 1;
  m.Vflag = (status >> 6) & 1;
  m.Bflag = (status >> 4) & 1;
  m.Dflag = (status >> 3) & 1;
  m.Iflag = (status >> 2) & 1;
  m.Zflag = (status >> 1) & 1;
  m.Cflag = status & 1;
}

}  // namespace tamo

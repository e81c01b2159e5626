/*
 * Converts between the machine's separate flag fields and the status byte `cpustat`, giving each
 * flag its own bit.
 */
#include "core/machine.h"

namespace tamo {

void Machine::packstatus() {
  cpustat = 0;
  // Nflag, Cflag and LogicalFlag at 1 give 128 + 32 + 1 = 161.
  if (Nflag == 1) cpustat = 128;
  if (Vflag == 1) cpustat += 64;
  if (LogicalFlag == 1) cpustat += 32;
  if (Bflag == 1) cpustat += 16;
  if (Dflag == 1) cpustat += 8;
  if (Iflag == 1) cpustat += 4;
  if (Zflag == 1) cpustat += 2;
  if (Cflag == 1) cpustat += 1;
}

// Bit 5 is not a flag of its own: LogicalFlag stays 1.
void Machine::unpackstatus(uint8_t status) {
  cpustat = status;
  Nflag = (status >> 7) & 1;
  Vflag = (status >> 6) & 1;
  Bflag = (status >> 4) & 1;
  Dflag = (status >> 3) & 1;
  Iflag = (status >> 2) & 1;
  Zflag = (status >> 1) & 1;
  Cflag = status & 1;
}

}  // namespace tamo

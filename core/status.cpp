/*
 * Applies the shared status-byte packing and unpacking to the machine's own registers.
 */
#include "cpu/status.h"

#include "core/machine.h"

namespace tamo {

void Machine::packstatus() {
  packStatus(*this);
}

void Machine::unpackstatus(uint8_t status) {
  unpackStatus(*this, status);
}

}  // namespace tamo

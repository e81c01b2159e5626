// The designed machine's side of drive 8's service: memory, registers and subroutines on
// the machine record.

#include "common/kernal_files.h"
#include "core/machine.h"

namespace tamo {

namespace {

class MachineKernalHost final : public KernalCallHost {
 public:
  explicit MachineKernalHost(Machine& machine) : m_(machine) {}

  // Reads see the flat memory; writes go through store(), so ROM areas keep their images.
  uint8_t read(uint16_t address) override { return m_.mem[address]; }
  void write(uint16_t address, uint8_t value) override { m_.store(address, value); }

  void callSubroutine(uint16_t address, uint8_t accumulator) override {
    const int32_t resumeAt = m_.PC;
    const uint8_t stackBefore = m_.sp;
    // Returns to $0000: pushes $FFFF, which RTS turns into $0000.
    constexpr int32_t kReturnedTo = 0x0000;
    m_.push(0xFF);
    m_.push(0xFF);
    m_.Accumulator = accumulator;
    m_.PC = address;
    for (uint64_t n = 0; n < kernal::kSubroutineInstructionLimit; ++n) {
      // The stack must be level again too: reaching $0000 with bytes still pushed is not the
      // return.
      if (m_.PC == kReturnedTo && m_.sp == stackBefore) break;
      if (m_.runState != RunState::kRunning || !m_.step()) break;
    }
    // Also undoes a run cut short by the limit or a halt, so serveKernalEntry pulls the right
    // return address.
    m_.sp = stackBefore;
    m_.PC = resumeAt;
  }

 private:
  Machine& m_;
};

}  // namespace

int32_t Machine::serveKernalEntry(int32_t target, int32_t pc) {
  PC = pc;
  MachineKernalHost host(*this);
  KernalReturn result;
  if (!serveKernalFileCall(static_cast<uint16_t>(target), Accumulator, Xreg, Yreg, host, drive8,
                           result)) {
    return target;
  }
  Accumulator = result.a;
  Xreg = result.x;
  Yreg = result.y;
  Cflag = result.carry ? 1 : 0;
  if (!result.report.empty()) raiseReport(std::move(result.report));
  // Stands in for the routine's RTS, low byte first: pulling $12 then $C0 gives $C012 + 1 = $C013.
  // The mask wraps $FFFF + 1 to $0000.
  LOBYTE = pull();
  HIBYTE = pull();
  return (LOBYTE + 256 * HIBYTE + 1) & 0xFFFF;
}

}  // namespace tamo

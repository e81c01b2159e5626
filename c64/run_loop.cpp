// The hardware model's run loop: the exact processor threaded over the 256 opcodes as in the
// designed machine's loop, its registers and flags in a local copy of the processor and, in the bus
// handle it holds, the cycles left until the loop must look between instructions and the
// accesses of the instruction under way; the compiler keeps both in host registers. A chip
// is told the cycle of its access, and after every access that reached a chip the loop looks
// again at when the next event is due and whether an interrupt line asks. What can see the
// model's own processor (interrupt entry, frame ends, reports, drive 8) finds them written back.

#include <algorithm>

#include "c64/c64.h"
#include "common/kernal_files.h"
#include "cpu/all_opcodes.h"

namespace tamo::c64 {

// The bus as the threaded loop's processor holds it. The instruction under way started at
// cycle loopDue_ - left; its k-th access (from 0, the opcode) takes place k cycles later.
struct C64::LoopBus {
  C64* model;
  int64_t left = 0;
  uint32_t accesses = 0;

  uint64_t instructionStart() const { return model->loopDue_ - static_cast<uint64_t>(left); }
  // A chip was reached: an event may have moved, a line changed.
  void lookAgain(uint64_t start) { left = model->loopCyclesFrom(start); }

  // The read's value, the cycles left taken from it.
  uint8_t take(ChipRead read) {
    left = read.left;
    return read.value;
  }
  uint8_t read(uint16_t address) {
    const uint32_t access = accesses++;
    // From the due cycle on, a read may meet BA low.
    if (static_cast<int64_t>(access) >= left) [[unlikely]]
      return take(model->readPastDue(address, access, left));
    if (const uint8_t* cell = model->bus_.readCell(address)) [[likely]]
      return *cell;
    return take(model->readChipInLoop(address, access, left));
  }
  // Page zero and the stack read as RAM whatever the banking (page zero's first two cells
  // hold what the port reads): only BA stands between the processor and them. Stores go
  // through the bus (the port, and memory the video chip reads).
  uint8_t readZeroPage(uint8_t address) { return readRam(address); }
  uint8_t readStack(uint8_t offset) { return readRam(static_cast<uint16_t>(0x0100 | offset)); }
  uint8_t readRam(uint16_t address) {
    const uint32_t access = accesses++;
    if (static_cast<int64_t>(access) >= left) [[unlikely]]
      return take(model->readPastDue(address, access, left));
    return model->ram_[address];
  }
  void write(uint16_t address, uint8_t value) {
    const uint32_t access = accesses++;
    if (uint8_t* cell = model->bus_.writeCell(address)) [[likely]] {
      *cell = value;
      return;
    }
    left = model->writeChipInLoop(address, value, access, left);
  }
  void writeUnchanged(uint16_t address, uint8_t value) { write(address, value); }
  void onJam(uint8_t opcode, uint16_t pc) { model->haltOnJam(opcode, pc); }
  // A BRK's vector: an NMI in its first cycles takes it over.
  uint16_t interruptVector(uint16_t vector) {
    const uint64_t start = instructionStart();
    const bool takenOver = model->nmiTakesOverEntry(start);
    lookAgain(start);
    return takenOver ? 0xFFFA : vector;
  }
  // Drive 8 works on the model's processor and runs the KERNAL's subroutines on the bus.
  uint16_t indirectJump(Registers6510& state, uint16_t target, uint16_t opcodeAt) {
    if (!kernal::isFileEntry(target)) [[likely]]
      return target;
    const uint64_t start = instructionStart();
    model->cpu_.state = state;
    model->bus_.clock = start + accesses;
    const uint16_t next = model->serveKernalEntry(target, opcodeAt);
    state = model->cpu_.state;
    lookAgain(start);
    return next;
  }
};

C64::ChipRead C64::readChipInLoop(uint16_t address, uint32_t access, int64_t left) {
  const uint64_t start = loopDue_ - static_cast<uint64_t>(left);
  const uint8_t value = bus_.readChip(address, start + access);
  return {value, loopCyclesFrom(start)};
}

// A read at or after the due cycle: it waits while the video chip holds BA low, which moves
// the rest of the instruction on by the cycles lost.
C64::ChipRead C64::readPastDue(uint16_t address, uint32_t access, int64_t left) {
  uint64_t start = loopDue_ - static_cast<uint64_t>(left);
  const uint64_t cycle = start + access;
  const uint64_t free = vic_.busAvailableFrom(cycle);
  if (free != cycle) {
    start += free - cycle;
    scheduler_.refresh();
  }
  uint8_t value;
  if (const uint8_t* cell = bus_.readCell(address)) {
    value = *cell;
  } else {
    value = bus_.readChip(address, start + access);
  }
  return {value, loopCyclesFrom(start)};
}

int64_t C64::writeChipInLoop(uint16_t address, uint8_t value, uint32_t access, int64_t left) {
  const uint64_t start = loopDue_ - static_cast<uint64_t>(left);
  bus_.writeChip(address, value, start + access);
  return loopCyclesFrom(start);
}

namespace {

using LoopCpu = Exact6510<C64::LoopBus>;
constexpr auto kHandlers = exact::opcodeTable<LoopCpu>();

// The twelve jams: $x2 but $82, $A2, $C2 and $E2.
constexpr bool jams(uint8_t opcode) {
  return (opcode & 0x0F) == 0x02 && opcode != 0x82 && opcode != 0xA2 && opcode != 0xC2 &&
         opcode != 0xE2;
}
// CLI, SEI and PLP: the poll after them judges an IRQ by the I flag from before.
constexpr bool holdsInterruptMask(uint8_t opcode) {
  return opcode == 0x58 || opcode == 0x78 || opcode == 0x28;
}
// CLI, PLP and RTI may clear I: a held IRQ line may then be taken.
constexpr bool mayUnmaskIrq(uint8_t opcode) {
  return opcode == 0x58 || opcode == 0x28 || opcode == 0x40;
}
constexpr bool isBranch(uint8_t opcode) {
  return (opcode & 0x1F) == 0x10;
}

}  // namespace

// Cycles from `now` until the loop looks between instructions again: none while an interrupt
// line asks (an IRQ only while I is clear), else until the next event or the instruction
// limit, bounded so that the count stays signed.
int64_t C64::loopCyclesFrom(uint64_t now) {
  constexpr uint64_t kFar = uint64_t{1} << 62;
  const bool asks = lines_.nmiPending() || (lines_.irqMayBeSeen() && !loopIrqMasked_);
  const uint64_t due = asks ? now : std::min(scheduler_.next(), limitDue_);
  const uint64_t left = due <= now ? 0 : std::min(due - now, kFar);
  loopDue_ = now + left;
  return static_cast<int64_t>(left);
}

// Flattened: every handler is inlined, so the locals and the bus handle never have their
// address taken; what must stay a call is marked noinline.
[[gnu::flatten]] void C64::runFrames(uint64_t count, uint64_t instructionLimit) {
  static void* sites[256];
  static bool sitesKnown = false;
  if (!sitesKnown) [[unlikely]] {
#define TAMO_HARDWARE_SITE_ADDRESS(h, l) sites[0x##h##l] = &&site_##h##l;
    TAMO_ALL_OPCODES(TAMO_HARDWARE_SITE_ADDRESS)
#undef TAMO_HARDWARE_SITE_ADDRESS
    sitesKnown = true;
  }

  const uint64_t frameTarget = frameEnds_ + count;
  const uint64_t instructionEnd = instructionLimit == 0 ? ~uint64_t{0} : instructionLimit;
  LoopCpu cpu(LoopBus{this});
  Registers6510& r = cpu.state;
  LoopBus& bus = cpu.memory();
  uint64_t instructions = instructions_;
  // The model's processor holds the registers whenever something else may look at them.
  const auto writeBack = [&](int32_t pc) {
    cpu_.state = r;
    cpu_.state.PC = pc;
    instructions_ = instructions;
  };
  const auto reload = [&] {
    r = cpu_.state;
    return r.PC;
  };
  int32_t pc = reload();
  uint64_t now = scheduler_.now;
  bool maskHeld = pollMaskHeld_;
  uint8_t heldMask = heldPollMask_;
  // Cycles from the poll to the next instruction's start (see pollLag), and whether an
  // interrupt entry has just been made, after which one instruction runs first.
  uint64_t lag = pollLag_;
  bool afterEntry = afterEntry_;

  // After CLI, PLP or RTI: a held IRQ line that I no longer masks ends the stretch.
  const auto unmasksHeldIrq = [this](const Registers6510& regs) {
    loopIrqMasked_ = regs.Iflag != 0;
    return !loopIrqMasked_ && lines_.irqHeld();
  };

frameStart:
  if (frameEnds_ >= frameTarget || runStatus_ != RunOutcome::kRunning) goto leave;
  if (instructions >= instructionEnd) goto leave;
// Between two instructions, at cycle `now`: an event due, the limit reached, an interrupt to
// take, or the next instruction.
poll:
  if (now >= scheduler_.next() || instructions >= instructionEnd) goto events;
  if (lines_.anyRequest()) [[unlikely]] {
    const bool masked = (maskHeld ? heldMask : r.Iflag) != 0;
    if (!afterEntry && (lines_.nmiPending() || (lines_.irqMayBeSeen() && !masked))) {
      writeBack(pc);
      scheduler_.now = now;
      const bool entered = serviceInterrupts(masked, now - std::min(now, lag));
      lines_.forgetRelease();
      pc = reload();
      now = scheduler_.now;
      if (entered) {
        maskHeld = false;  // the entry (or a reset) set I
        afterEntry = true;
        goto poll;
      }
    }
    lines_.forgetRelease();  // this poll was the last that could see it
  }
  afterEntry = false;
  // Every instruction takes 2 cycles or more: the limit cannot be passed before the cycle
  // twice the instructions left away, where the loop looks again.
  limitDue_ = instructionLimit == 0
                  ? kNever
                  : now + 2 * std::min(instructionEnd - instructions, uint64_t{1} << 60);
  loopIrqMasked_ = r.Iflag != 0;
  bus.left = loopCyclesFrom(now);
  bus.accesses = 0;
  goto* sites[bus.read(static_cast<uint16_t>(pc))];

#define TAMO_HARDWARE_SITE(h, l)                                                      \
  site_##h##l : {                                                                     \
    constexpr uint8_t kOpcode = 0x##h##l;                                             \
    constexpr auto handler = kHandlers[kOpcode];                                      \
    [[maybe_unused]] const uint8_t maskBefore = r.Iflag;                              \
    bus.accesses = 1;                                                                 \
    const exact::Next next = handler(cpu, static_cast<uint16_t>(pc + 1));             \
    pc = static_cast<int32_t>(next.pc);                                               \
    if constexpr (jams(kOpcode)) goto jammed;                                         \
    bus.left -= next.cycles;                                                          \
    ++instructions;                                                                   \
    if (bus.left <= 0 || (mayUnmaskIrq(kOpcode) && unmasksHeldIrq(r))) [[unlikely]] { \
      maskHeld = holdsInterruptMask(kOpcode);                                         \
      lag = pollLag(isBranch(kOpcode), next.cycles);                                  \
      afterEntry = kOpcode == 0x00; /* BRK is an entry: no poll at its end */         \
      if constexpr (holdsInterruptMask(kOpcode)) heldMask = maskBefore;               \
      now = loopDue_ - static_cast<uint64_t>(bus.left);                               \
      goto poll;                                                                      \
    }                                                                                 \
    bus.accesses = 0;                                                                 \
    goto* sites[bus.read(static_cast<uint16_t>(pc))];                                 \
  }
  TAMO_ALL_OPCODES(TAMO_HARDWARE_SITE)
#undef TAMO_HARDWARE_SITE

// The run halts on the jam; its report is shown before the events, as after any instruction.
jammed:
  now = bus.instructionStart();
  writeBack(pc);
  scheduler_.now = now;
  showPendingReport();
  pc = reload();
  now = scheduler_.now;
  goto events;

// Line ends and timers within a frame keep the registers in locals; a frame end, a report
// and the toolkit's calls find them in the record.
events:
  if (instructions >= instructionEnd) goto leave;
  scheduler_.now = now;
  if (handleEventsQuietly()) {
    now = scheduler_.now;
    goto poll;  // no frame ended, the run goes on
  }
  writeBack(pc);
  pollMaskHeld_ = maskHeld;  // a reset from the window's events ends the hold
  pollLag_ = lag;
  afterEntry_ = afterEntry;
  handleEvents();
  maskHeld = pollMaskHeld_;
  lag = pollLag_;
  afterEntry = afterEntry_;
  pc = reload();
  now = scheduler_.now;
  goto frameStart;

leave:
  writeBack(pc);
  scheduler_.now = now;
  pollMaskHeld_ = maskHeld;
  heldPollMask_ = heldMask;
  pollLag_ = lag;
  afterEntry_ = afterEntry;
}

}  // namespace tamo::c64

#include <algorithm>

#include "common/hex.h"
#include "common/toolkit.h"
#include "core/exact_memory.h"
#include "core/machine.h"
#include "core/pass_locals.h"
#include "cpu/all_opcodes.h"
#include "cpu/exact_6510.h"
#include "cpu/opcode_list.h"
#include "cpu/opcode_table.h"

namespace tamo {

namespace {

// The exact processor inside the run loop: on the pass's locals, its handlers known at compile
// time so that each opcode's site runs its own inline.
using PassExact6510 = Exact6510<FlatMemory, PassLocals>;
constexpr auto kExactHandlers = exact::opcodeTable<PassExact6510>();

// The twelve jams ($x2 but $82, $A2, $C2 and $E2) report themselves, and JMP (ind) may reach
// drive 8, which can tell the user of a failure; no other opcode raises a report.
constexpr bool exactRaisesReports(uint8_t opcode) {
  const bool jam = (opcode & 0x0F) == 0x02 && opcode != 0x82 && opcode != 0xA2 && opcode != 0xC2 &&
                   opcode != 0xE2;
  return jam || opcode == 0x6C;
}

}  // namespace

// The loop's locals that the steps around a pass share.
struct Machine::PassControl {
  PassLocals& r;
  // Unsigned and as wide as an index, so that no site widens it before it reads memory.
  size_t& pc;
  // Debug mode, the processor, the run state and the frame count change only in calls that
  // see the record.
  bool debugMode;
  bool exactProcessor;
};

// Leaves the fast path for calls that can see the record, and takes up what they left.
#define TAMO_EXACT_WITH_RECORD(c, calls)                 \
  do {                                                   \
    (c).r.writeBack(static_cast<int32_t>((c).pc));       \
    calls;                                               \
    (c).pc = static_cast<uint32_t>((c).r.reload());      \
    (c).debugMode = deb != kFalse;                       \
    (c).exactProcessor = processor == Processor::kExact; \
  } while (false)

[[gnu::always_inline]] inline bool Machine::beginPass(PassControl& c, bool exactLoop,
                                                      uint64_t instructionLimit,
                                                      uint64_t& passLimit, bool& refreshed) {
  if (passLimit == 0 || c.r.instructions >= instructionLimit) return false;
  if (c.exactProcessor != exactLoop) return false;  // the pass runs in the other loop
  if (c.debugMode && !refreshed) [[unlikely]] {
    TAMO_EXACT_WITH_RECORD(c, refreshBeforePass());
    if (runState != RunState::kRunning) return false;
    refreshed = true;
    if (c.exactProcessor != exactLoop) return false;  // switched from the debugger's events
  }
  refreshed = false;
  --passLimit;
  return true;
}

// A line's cycles are spent: the line advances, or the frame ends.
[[gnu::always_inline]] inline bool Machine::endLine(PassControl& c, uint64_t frameTarget) {
  spentCycles += static_cast<uint32_t>(c.r.cycles);
  c.r.cycles = 0;  // the surplus over a line is dropped
  if (--linesUntilCheck_ == 0) [[unlikely]]
    TAMO_EXACT_WITH_RECORD(c, betweenLines());
  const uint8_t line = mem[cell::kRasterLine];
  if (line < kLastLine) {
    mem[cell::kRasterLine] = line + 1;
    // While frames are skipped the renderer does nothing, so it need not see the record.
    if (frameskip == 0) {
      // The line's drawing changes neither debug mode nor the processor.
      c.r.writeBack(static_cast<int32_t>(c.pc));
      updatevic(line + 1);
      c.pc = static_cast<uint32_t>(c.r.reload());
      if (runState != RunState::kRunning) return false;
    }
    return true;
  }
  TAMO_EXACT_WITH_RECORD(c, endFrame());
  return runState == RunState::kRunning && frameEnds < frameTarget;
}

// The run loop for the exact processor, threaded as the table processor's (below), with sites
// for all 256 opcodes; the table processor's loop hands over to it. It groups its instructions
// into passes by the same positions; the opcodes the table lacks (position 0) only begin a
// pass. It leaves before a pass when the processor was switched.
[[gnu::flatten]] void Machine::runExactPasses(uint64_t frameTarget, uint64_t instructionLimit,
                                              uint64_t& passLimit, bool& refreshed) {
  static void* sites[256];
  static bool sitesKnown = false;
  if (!sitesKnown) [[unlikely]] {
#define TAMO_EXACT_SITE_ADDRESS(h, l) sites[0x##h##l] = &&exact_##h##l;
    TAMO_ALL_OPCODES(TAMO_EXACT_SITE_ADDRESS)
#undef TAMO_EXACT_SITE_ADDRESS
    sitesKnown = true;
  }

  PassLocals r(*this);
  PassExact6510 cpu(r, FlatMemory{this});
  size_t pc = static_cast<uint32_t>(r.reload());
  PassControl c{r, pc, deb != kFalse, processor == Processor::kExact};
  int last = -1;  // position of the instruction run last in this pass, -1 before the first

  if (runState != RunState::kRunning || frameEnds >= frameTarget) goto leave;
passStart:
  if (!beginPass(c, true, instructionLimit, passLimit, refreshed)) goto leave;
  last = -1;
  goto* sites[mem[pc]];

// The pass ends before the instruction at this site, and the next pass begins with it. When
// nothing is due between the two passes but the timers, execution stays at this site, as in
// the table processor's loop.
#define TAMO_QUIET_PASS_END()                                              \
  do {                                                                     \
    if (pendingReport || runState != RunState::kRunning) [[unlikely]]      \
      goto dispatched;                                                     \
    ciatick();                                                             \
    if (r.cycles >= kCyclesPerLine) goto lineEnd;                          \
    if (passLimit == 0 || r.instructions >= instructionLimit) [[unlikely]] \
      goto leave;                                                          \
    if (c.debugMode || !c.exactProcessor) [[unlikely]]                     \
      goto passStart;                                                      \
    --passLimit;                                                           \
  } while (false)

#define TAMO_EXACT_SITE(h, l)                                             \
  exact_##h##l : {                                                        \
    constexpr uint8_t kOpcode = 0x##h##l;                                 \
    constexpr int kPosition = opcodes::positionOf(kOpcode);               \
    if (kPosition <= last) {                                              \
      TAMO_QUIET_PASS_END();                                              \
      last = -1;                                                          \
    }                                                                     \
    last = kPosition;                                                     \
    constexpr auto handler = kExactHandlers[kOpcode];                     \
    const exact::Next next = handler(cpu, static_cast<uint16_t>(pc + 1)); \
    pc = next.pc;                                                         \
    r.cycles += next.cycles;                                              \
    ++r.instructions;                                                     \
    if constexpr (exactRaisesReports(kOpcode)) {                          \
      if (pendingReport) [[unlikely]]                                     \
        goto report;                                                      \
    }                                                                     \
    goto* sites[mem[pc]];                                                 \
  }
  TAMO_ALL_OPCODES(TAMO_EXACT_SITE)
#undef TAMO_EXACT_SITE
#undef TAMO_QUIET_PASS_END

// The box is shown before the next instruction; the pass goes on from what it left.
report:
  TAMO_EXACT_WITH_RECORD(c, showPendingReport());
  if (runState != RunState::kRunning) goto leave;
  goto* sites[mem[pc]];

dispatched:
  if (pendingReport) [[unlikely]]  // raised by a handler that does not say it may
    TAMO_EXACT_WITH_RECORD(c, showPendingReport());
  // The window closed, a store to the test exit, a halt.
  if (runState != RunState::kRunning) [[unlikely]]
    goto leave;
  ciatick();
  if (r.cycles < kCyclesPerLine) goto passStart;
lineEnd:
  if (endLine(c, frameTarget)) goto passStart;

leave:
  r.writeBack(static_cast<int32_t>(pc));
}

#undef TAMO_EXACT_WITH_RECORD

// One pass walks the dispatch table from the top: an instruction whose opcode lies further
// down than the one just run follows in the same pass, any other waits for the next pass.
// The walk is threaded: every opcode has a site of its own that compares its position, a
// constant there, with the last one run, runs its handler inline and jumps straight to the
// site of the next opcode. Registers, flags and counts stay in `PassLocals` and go back into
// the record around every call that can see it.
// Flattened: every handler is inlined, so the locals' address is never taken and they can
// live in host registers; the calls that see the record stay calls (see machine.h).
[[gnu::flatten]] void Machine::runPasses(uint64_t frameTarget, uint64_t instructionLimit,
                                         uint64_t passLimit) {
  static void* sites[256];
  static bool sitesKnown = false;
  if (!sitesKnown) [[unlikely]] {
    for (void*& site : sites) site = &&unimplemented;
#define TAMO_SITE_ADDRESS(opcode, mnemonic, ...) sites[opcode] = &&site_##opcode;
    TAMO_OPCODE_LIST(TAMO_SITE_ADDRESS)
#undef TAMO_SITE_ADDRESS
    sitesKnown = true;
  }

  PassLocals r(*this);
  // Unsigned and as wide as an index, so that no site widens it before it reads memory.
  size_t pc = static_cast<uint32_t>(r.reload());
  uint8_t last = 0;  // position of the instruction run last in this pass, 0 before the first
  // Debug mode, the processor, the run state and the frame count change only in calls that
  // see the record.
  bool debugMode = deb != kFalse;
  bool exactProcessor = processor == Processor::kExact;
  bool plainPasses = !debugMode && !exactProcessor;

// Leaves the fast path for calls that can see the record, and takes up what they left.
#define TAMO_WITH_RECORD(calls)                      \
  do {                                               \
    r.writeBack(static_cast<int32_t>(pc));           \
    calls;                                           \
    pc = static_cast<uint32_t>(r.reload());          \
    debugMode = deb != kFalse;                       \
    exactProcessor = processor == Processor::kExact; \
    plainPasses = !debugMode && !exactProcessor;     \
  } while (false)

  if (runState != RunState::kRunning || frameEnds >= frameTarget) goto leave;
passStart:
  if (passLimit-- == 0 || r.instructions >= instructionLimit) goto leave;
passStartWithinLimits:
  if (debugMode) [[unlikely]] {
    TAMO_WITH_RECORD(refreshBeforePass());
    if (runState != RunState::kRunning) goto leave;
  }
  last = 0;
  if (exactProcessor) [[unlikely]] {  // its own loop, from this pass on
    ++passLimit;                      // this pass is counted there
    bool refreshed = debugMode;       // and its refresh is made
    TAMO_WITH_RECORD(runExactPasses(frameTarget, instructionLimit, passLimit, refreshed));
    if (runState != RunState::kRunning || frameEnds >= frameTarget || exactProcessor) goto leave;
    goto passStart;  // switched back between two passes
  }
  goto* sites[mem[pc]];

// The pass ends before the instruction at this site, and the next pass begins with it. When
// nothing is due between the two passes but the timers, execution stays at this site: the
// pass start's own lookup of the opcode would be one more jump that is hard to foresee.
#define TAMO_QUIET_PASS_END()                                                \
  do {                                                                       \
    if (pendingReport || runState != RunState::kRunning) [[unlikely]]        \
      goto dispatched;                                                       \
    ciatick();                                                               \
    if (r.cycles >= kCyclesPerLine) goto lineEnd;                            \
    if (passLimit-- == 0 || r.instructions >= instructionLimit) [[unlikely]] \
      goto leave;                                                            \
    if (!plainPasses) [[unlikely]]                                           \
      goto passStartWithinLimits;                                            \
  } while (false)

#define TAMO_SITE(opcode, mnemonic, ...)                                   \
  site_##opcode : {                                                        \
    using Handler = opcodes::Entry<opcode>::Handler;                       \
    constexpr uint8_t kPosition = opcodes::positionOf(opcode);             \
    if (kPosition <= last) {                                               \
      TAMO_QUIET_PASS_END();                                               \
    }                                                                      \
    last = kPosition;                                                      \
    pc = static_cast<uint32_t>(Handler::run(r, static_cast<int32_t>(pc))); \
    ++r.instructions;                                                      \
    if constexpr (mode::raisesReports<Handler>()) {                        \
      if (pendingReport) [[unlikely]]                                      \
        goto report;                                                       \
    }                                                                      \
    goto* sites[mem[pc]];                                                  \
  }
  TAMO_OPCODE_LIST(TAMO_SITE)
#undef TAMO_SITE
#undef TAMO_QUIET_PASS_END

unimplemented:
  if (last != 0) goto dispatched;
  TAMO_WITH_RECORD(haltOnUnimplemented());
  if (runState != RunState::kRunning) goto leave;
  goto dispatched;

// The box is shown before the next instruction; the pass goes on from what it left.
report:
  TAMO_WITH_RECORD(showPendingReport());
  if (runState != RunState::kRunning) goto leave;  // the window was closed meanwhile
  goto* sites[mem[pc]];

dispatched:
  if (pendingReport) [[unlikely]]  // raised by a handler that does not say it may
    TAMO_WITH_RECORD(showPendingReport());
  // The window closed, a store to the test exit, a halt.
  if (runState != RunState::kRunning) [[unlikely]]
    goto leave;
  ciatick();
  if (r.cycles < kCyclesPerLine) goto passStart;
lineEnd:
  spentCycles += static_cast<uint32_t>(r.cycles);
  r.cycles = 0;  // the surplus over a line is dropped
  if (--linesUntilCheck_ == 0) [[unlikely]]
    TAMO_WITH_RECORD(betweenLines());
  {
    const uint8_t line = mem[cell::kRasterLine];
    if (line < kLastLine) {
      mem[cell::kRasterLine] = line + 1;
      // While frames are skipped the renderer does nothing, so it need not see the record.
      if (frameskip == 0) {
        // The line's drawing sees the record but changes neither debug mode nor the
        // processor, so they need not be looked at again.
        r.writeBack(static_cast<int32_t>(pc));
        updatevic(line + 1);
        pc = static_cast<uint32_t>(r.reload());
        if (runState != RunState::kRunning) goto leave;
      }
      goto passStart;
    }
  }
  TAMO_WITH_RECORD(endFrame());
  if (runState != RunState::kRunning || frameEnds >= frameTarget) goto leave;
  goto passStart;

leave:
  r.writeBack(static_cast<int32_t>(pc));
#undef TAMO_WITH_RECORD
}

void Machine::haltOnUnimplemented() {
  runState = RunState::kHalted;
  raiseReport("Unimplemented opcode $" + hexText(mem[PC], 2) + " at $" + hexText(PC, 4));
  showPendingReport();
}

void Machine::haltOnJam(uint8_t opcode, uint16_t pc) {
  runState = RunState::kHalted;
  raiseReport("Processor jammed by $" + hexText(opcode, 2) + " at $" + hexText(pc, 4));
}

void Machine::reportBreak(int32_t pc) {
  raiseReport("BRK instruction intercepted at " + hexText(pc), ReportAnswers::kOkOrStop);
}

void Machine::raiseReport(std::string_view text, ReportAnswers answers) {
  pendingReport = std::string(text);
  pendingReportAnswers = answers;
}

void Machine::showPendingReport() {
  const std::string text = std::move(*pendingReport);
  const ReportAnswers answers = pendingReportAnswers;
  pendingReport.reset();
  pendingReportAnswers = ReportAnswers::kOk;
  if (answers == ReportAnswers::kOk) {
    toolkit_.messageBox(text);
    return;
  }
  const bool stop = toolkit_.messageBoxOfferingStop(text);
  if (stop && runState == RunState::kRunning) runState = RunState::kHalted;
}

void Machine::pumpWindowEvents() {
  toolkit_.pumpEvents();
  feedKeyboardBuffer();
}

void Machine::refreshBeforePass() {
  pumpWindowEvents();
  toolkit_.refreshDebugger();
}

void Machine::endFrame() {
  linePeriods_ += lineCheckSpan_ - linesUntilCheck_;
  // Looked at before this frame end's keys arrive: a key typed next must not keep it held.
  stopKeyTaken_ = mem[cell::kKeyCount] == 0 && pendingKeys.empty();
  pumpWindowEvents();
  if (frameskip != 0) {
    --frameskip;
  } else {
    toolkit_.presentChangedFrame(pixels.data(), kScreenWidth, kScreenHeight, changedRows_);
    changedRows_.fill(0);
    frameskip = skiplevel;
  }
  yposs = 0;
  mem[cell::kRasterLine] = 0;
  datlin = 0;
  ++frameEnds;
  const uint8_t interruptedStack = sp;
  const bool interrupt = Iflag != 1;
  if (interrupt) frameinterrupt();
  if (stopHeldFrames != 0) [[unlikely]]
    holdStopKeyAtFrameEnd(interrupt, interruptedStack);
  // Waiting last lets the window paint the frame just presented while it waits.
  if (realTime_) paceToHostTime();
  linesUntilHostCheck_ = kLinesBetweenHostChecks;
  longFrameEventsNs_ = 0;
  scheduleLineCheck();
}

// Every kLinesBetweenHostChecks lines of a frame that does not end, and every line while a
// held RUN/STOP waits for the frame interrupt to return.
void Machine::betweenLines() {
  linePeriods_ += lineCheckSpan_;
  linesUntilHostCheck_ -= lineCheckSpan_;
  if (stopAwaitsReturn_) holdStopKeyBetweenLines();
  if (linesUntilHostCheck_ == 0) {
    linesUntilHostCheck_ = kLinesBetweenHostChecks;
    checkHostTime();
  }
  scheduleLineCheck();
}

// A frame that does not end (a program keeps setting the raster line back) is paced as
// frames are, and the window takes its events at least every 20 ms of host time. Keys that
// come meanwhile go in as they are pressed; keys already waiting wait for a frame end, so
// what the machine does never depends on host time.
void Machine::checkHostTime() {
  const bool waited = realTime_ && paceToHostTime();
  const int64_t now = toolkit_.hostNanoseconds();
  if (longFrameEventsNs_ == 0 || waited) {
    longFrameEventsNs_ = now;
  } else if (now - longFrameEventsNs_ >= kLongestWithoutEventsNs) {
    toolkit_.pumpEventsWithinFrame();
    longFrameEventsNs_ = now;
  }
}

// Waits, taking window events, until host time has caught up with the machine's own time.
// Returns whether it waited at all.
bool Machine::paceToHostTime() {
  bool waited = false;
  while (runState == RunState::kRunning) {
    const int64_t ahead = pacer.nanosecondsAhead(pacedCycles(), toolkit_.hostNanoseconds());
    if (ahead <= 0) break;
    toolkit_.waitForEventsFor(ahead);
    waited = true;
  }
  return waited;
}

void Machine::setRealTime(bool on) {
  if (on && !realTime_) pacer.restart();
  realTime_ = on;
}

void Machine::runPass() {
  if (runState == RunState::kRunning) {
    runPasses(kNoLimit, kNoLimit, 1);
  } else if (deb != kFalse) {  // a stopped machine still refreshes the panel
    pumpWindowEvents();
    toolkit_.refreshDebugger();
  }
}

void Machine::cpuloop() {
  while (runState != RunState::kEnded) {
    if (runState == RunState::kHalted) {
      toolkit_.waitForEvents();
      feedKeyboardBuffer();
    } else {
      runPasses(kNoLimit, kNoLimit, kNoLimit);
    }
  }
}

void Machine::runFrames(uint64_t count, uint64_t instructionLimit) {
  runPasses(frameEnds + count, instructionLimit == 0 ? kNoLimit : instructionLimit, kNoLimit);
}

bool Machine::runFramesWhileTimePasses(uint64_t count, uint64_t instructionLimit,
                                       uint64_t stillInstructions) {
  const uint64_t slice = std::max<uint64_t>(1, stillInstructions / 10);
  const uint64_t frameTarget = frameEnds + count;
  auto time = [&] { return spentCycles + static_cast<uint64_t>(cycles); };
  uint64_t lastTime = time();
  uint64_t movedAt = instructions;
  while (runState == RunState::kRunning && frameEnds < frameTarget &&
         (instructionLimit == 0 || instructions < instructionLimit)) {
    uint64_t sliceEnd = instructions + slice;
    if (instructionLimit != 0) sliceEnd = std::min(sliceEnd, instructionLimit);
    runFrames(frameTarget - frameEnds, sliceEnd);
    if (time() != lastTime) {
      lastTime = time();
      movedAt = instructions;
    } else if (instructions - movedAt >= stillInstructions) {
      return false;
    }
  }
  return true;
}

bool Machine::step() {
  if (processor == Processor::kExact) return stepExact();
  const DispatchEntry& entry = kDispatch[mem[PC]];
  if (entry.position == 0) return false;
  PC = entry.handler(*this, PC);
  ++instructions;
  if (pendingReport) showPendingReport();
  return true;
}

}  // namespace tamo

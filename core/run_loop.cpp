#include "core/hex.h"
#include "core/machine.h"
#include "core/pass_locals.h"
#include "core/toolkit.h"
#include "cpu/opcode_list.h"
#include "cpu/opcode_table.h"

namespace tamo {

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
  int32_t pc = r.reload();
  uint8_t last = 0;  // position of the instruction run last in this pass, 0 before the first
  // Debug mode, the processor, the run state and the frame count change only in calls that
  // see the record.
  bool debugMode = deb != kFalse;
  bool exactProcessor = processor == Processor::kExact;
  bool plainPasses = !debugMode && !exactProcessor;

// Leaves the fast path for calls that can see the record, and takes up what they left.
#define TAMO_WITH_RECORD(calls)                      \
  do {                                               \
    r.writeBack(pc);                                 \
    calls;                                           \
    pc = r.reload();                                 \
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
  if (exactProcessor) [[unlikely]] {  // its own dispatch, on the record
    TAMO_WITH_RECORD(dispatchExact());
    goto dispatched;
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

#define TAMO_SITE(opcode, mnemonic, ...)                       \
  site_##opcode : {                                            \
    using Handler = opcodes::Entry<opcode>::Handler;           \
    constexpr uint8_t kPosition = opcodes::positionOf(opcode); \
    if (kPosition <= last) {                                   \
      TAMO_QUIET_PASS_END();                                   \
    }                                                          \
    last = kPosition;                                          \
    pc = Handler::run(r, pc);                                  \
    ++r.instructions;                                          \
    if constexpr (mode::raisesReports<Handler>()) {            \
      if (pendingReport) [[unlikely]]                          \
        goto report;                                           \
    }                                                          \
    goto* sites[mem[pc]];                                      \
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
        TAMO_WITH_RECORD(updatevic(line + 1));
        if (runState != RunState::kRunning) goto leave;
      }
      goto passStart;
    }
  }
  TAMO_WITH_RECORD(endFrame());
  if (runState != RunState::kRunning || frameEnds >= frameTarget) goto leave;
  goto passStart;

leave:
  r.writeBack(pc);
#undef TAMO_WITH_RECORD
}

void Machine::haltOnUnimplemented() {
  runState = RunState::kHalted;
  raiseReport("Unimplemented opcode $" + hexText(mem[PC], 2) + " at $" + hexText(PC, 4));
  showPendingReport();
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

// Waits, taking window events, until host time has caught up with the cycles spent.
// Returns whether it waited at all.
bool Machine::paceToHostTime() {
  bool waited = false;
  while (runState == RunState::kRunning) {
    const int64_t ahead = pacer.nanosecondsAhead(spentCycles, toolkit_.hostNanoseconds());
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

#include "core/hex.h"
#include "core/machine.h"
#include "core/toolkit.h"
#include "cpu/opcode_table.h"

namespace tamo {

// Walks the dispatch table from the top: an instruction whose opcode lies further down
// than the one just run follows in the same pass, any other waits for the next pass.
// Since every opcode occurs once, the walk is a chain of lookups with rising positions.
inline void Machine::dispatch() {
  uint8_t lastPosition = 0;
  uint64_t count = 0;
  int32_t pc = PC;
  for (;;) {
    const DispatchEntry& entry = kDispatch[mem[pc]];
    if (entry.position <= lastPosition) break;
    lastPosition = entry.position;
    pc = entry.handler(*this, pc);
    ++count;
    if (pendingReport) [[unlikely]] {
      PC = pc;
      instructions += count;
      count = 0;
      showPendingReport();
      if (runState != RunState::kRunning) return;  // closed while the box was up
      pc = PC;
    }
  }
  PC = pc;
  instructions += count;
  if (lastPosition == 0) [[unlikely]]
    haltOnUnimplemented();
}

void Machine::haltOnUnimplemented() {
  runState = RunState::kHalted;
  raiseReport("Unimplemented opcode $" + hexText(mem[PC], 2) + " at $" + hexText(PC, 4));
  showPendingReport();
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

inline void Machine::pass() {
  if (deb != kFalse) {
    pumpWindowEvents();
    toolkit_.refreshDebugger();
  }
  if (runState != RunState::kRunning) return;
  if (processor == Processor::kExact) {
    dispatchExact();
  } else {
    dispatch();
  }
  if (runState != RunState::kRunning) return;
  ciatick();
  if (cycles < kCyclesPerLine) return;
  spentCycles += static_cast<uint32_t>(cycles);
  cycles = 0;  // the surplus over a line is dropped
  if (--linesUntilCheck_ == 0) [[unlikely]]
    betweenLines();
  const uint8_t line = mem[cell::kRasterLine];
  if (line < kLastLine) {
    mem[cell::kRasterLine] = line + 1;
    updatevic(line + 1);
    return;
  }
  endFrame();
}

void Machine::runPass() {
  pass();
}

void Machine::endFrame() {
  pumpWindowEvents();
  if (frameskip != 0) {
    --frameskip;
  } else {
    toolkit_.presentFrame(pixels.data(), kScreenWidth, kScreenHeight);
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

void Machine::cpuloop() {
  while (runState != RunState::kEnded) {
    if (runState == RunState::kHalted) {
      toolkit_.waitForEvents();
      feedKeyboardBuffer();
    } else {
      pass();
    }
  }
}

void Machine::runFrames(uint64_t count, uint64_t instructionLimit) {
  const uint64_t target = frameEnds + count;
  while (frameEnds < target && runState == RunState::kRunning &&
         (instructionLimit == 0 || instructions < instructionLimit)) {
    pass();
  }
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

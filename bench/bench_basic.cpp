// Our BASIC's loops on the built-in ROM set: for each loop, the emulated instructions one
// executed BASIC statement costs (the difference of two runs with different counts, so the
// typing of RUN and the start cancel out), and the host time of one run of 1,000 turns.
// TAMO_BENCH_ROMS=DIR measures another ROM set.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_programs.h"
#include "common/null_toolkit.h"
#include "core/machine.h"

namespace {

constexpr int32_t kKeyCount = 0x00C6;
constexpr int32_t kKeyQueueHead = 0x0345;
constexpr int32_t kKeyQueueTail = 0x0346;
constexpr int32_t kBlinkOff = 0x00CC;
constexpr uint64_t kFrameLimit = 200000;

// All four conditions must hold: keys may still sit in pendingKeys or in the machine's own memory
// after typeText, and stopping then would cut off input that is still being handled.
bool waitingForKey(const tamo::Machine& machine) {
  return machine.pendingKeys.empty() && machine.mem[kKeyCount] == 0 &&
         machine.mem[kKeyQueueHead] == machine.mem[kKeyQueueTail] && machine.mem[kBlinkOff] == 0;
}

bool typeAndWait(tamo::Machine& machine, const std::string& text) {
  machine.typeText(text);
  // A frame runs before the first test, and tests fall on frame ends only, so instruction counts
  // taken around this call cover whole frames. A program that never comes back gives false after
  // kFrameLimit frames.
  for (uint64_t frame = 0; frame < kFrameLimit; ++frame) {
    machine.runFrames(1);
    if (waitingForKey(machine)) return true;
  }
  return false;
}

struct BasicLoop {
  const char* name;
  const char* program;  // {N}: the number of turns
  int statementsPerTurn;
};

// The program must contain {N}, three characters long; without it replace would throw
// std::out_of_range.
std::string withTurns(const char* program, int turns) {
  std::string text = program;
  const auto at = text.find("{N}");
  return text.replace(at, 3, std::to_string(turns));
}

// Emulated instructions from typing RUN to the next READY.
uint64_t instructionsOfRun(tamo::Machine& machine, const BasicLoop& loop, int turns) {
  // NEW removes the previous program, whose other lines would otherwise stay. The count starts
  // after this typing, and 0 stands for failure.
  if (!typeAndWait(machine, "NEW\n" + withTurns(loop.program, turns))) return 0;
  const uint64_t before = machine.instructions;
  if (!typeAndWait(machine, "RUN\n")) return 0;
  return machine.instructions - before;
}

void basicLoop(benchmark::State& state, BasicLoop loop) {
  tamo::NullToolkit toolkit;
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  machine->load(tamo::bench::basicRomSet());
  machine->start();
  if (!typeAndWait(*machine, "")) {
    state.SkipWithError("BASIC did not start");
    return;
  }
  constexpr int kFewTurns = 200;
  constexpr int kTurns = 1000;
  const uint64_t few = instructionsOfRun(*machine, loop, kFewTurns);
  const uint64_t many = instructionsOfRun(*machine, loop, kTurns);
  if (few == 0 || many <= few) {
    state.SkipWithError("the program did not come back to READY.");
    return;
  }
  const double statements = double(kTurns - kFewTurns) * loop.statementsPerTurn;
  for (auto _ : state) instructionsOfRun(*machine, loop, kTurns);
  state.counters["instructions/statement"] = double(many - few) / statements;
  state.counters["statements/run"] = double(kTurns) * loop.statementsPerTurn;
}

// FOR runs once and cancels out, leaving NEXT as the one statement per turn.
BENCHMARK_CAPTURE(basicLoop, EmptyForNext, BasicLoop{"EmptyForNext", "10 FOR I=1 TO {N}:NEXT\n", 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(basicLoop, ForAddNext,
                  BasicLoop{"ForAddNext", "10 FOR I=1 TO {N}:A=A+1:NEXT\n", 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(basicLoop, IfGotoCount,
                  BasicLoop{"IfGotoCount", "10 I=0\n20 I=I+1:IF I<{N} THEN 20\n", 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(basicLoop, IntegerArrayAndStrings,
                  BasicLoop{"IntegerArrayAndStrings",
                            "10 DIM A%(10):FOR I=1 TO {N}:A%(I AND 7)=I:B$=STR$(I):NEXT\n", 3})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(basicLoop, Arithmetic,
                  BasicLoop{"Arithmetic", "10 FOR I=1 TO {N}:X=I*1.5/3+SQR(I):NEXT\n", 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

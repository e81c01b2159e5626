// Our BASIC's statements one by one in the C64 hardware model (the exact processor, bad
// lines and the CIA's jiffy interrupt, as on a C64): for each statement, the emulated
// cycles one execution costs beyond an empty FOR/NEXT turn, in a program with 30 lines
// before its loop, as the usual BASIC benchmarks time statements, and the loops of the
// Rugg/Feldman benchmarks. Two runs with different turn counts are subtracted, so typing
// RUN and the start cancel out. TAMO_BENCH_ROMS=DIR measures another ROM set.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_programs.h"
#include "c64/c64.h"
#include "common/null_toolkit.h"

namespace {

constexpr uint64_t kFrameLimit = 20000;
constexpr int kFewTurns = 100;
constexpr int kManyTurns = 600;

struct Statement {
  const char* name;
  // The loop's lines; {N} is the number of turns, {S} ends the run.
  const char* loop;
};

constexpr const char* kEnd = "POKE 55295,1";

// A loop of the Rugg/Feldman benchmarks stands alone; a statement's loop follows 30 lines.
bool standsAlone(const Statement& statement) {
  return std::string(statement.name).rfind("RuggFeldman", 0) == 0;
}

std::string program(const Statement& statement, int turns) {
  std::string text;
  if (!standsAlone(statement)) {
    for (int line = 1; line <= 30; ++line) text += std::to_string(line) + " REM\n";
    text += "40 B=3.7:C=1.3:A%=1:B$=\"AB\":C$=\"CD\":DIM X(10)\n";
  }
  std::string loop = statement.loop;
  loop.replace(loop.find("{N}"), 3, std::to_string(turns));
  loop.replace(loop.find("{S}"), 3, kEnd);
  return text + loop;
}

// Emulated cycles from typing RUN to the end of the program; 0 when it never ended.
uint64_t cyclesOfRun(const Statement& statement, int turns) {
  tamo::NullToolkit toolkit;
  auto model = std::make_unique<tamo::c64::C64>(toolkit);
  model->load(tamo::bench::basicRomSet());
  model->enableTestExit();
  model->runFrames(150);
  model->typeText("NEW\n" + program(statement, turns));
  for (uint64_t frame = 0; frame < kFrameLimit && model->keysWaiting() > 0; ++frame) {
    model->runFrames(1);
  }
  model->runFrames(10);
  model->typeText("RUN\n");
  const uint64_t start = model->processorCycles();
  for (uint64_t frame = 0; frame < kFrameLimit && !model->testExitStatus(); ++frame) {
    model->runFrames(1);
  }
  return model->testExitStatus() ? model->processorCycles() - start : 0;
}

double cyclesPerTurn(const Statement& statement) {
  const uint64_t few = cyclesOfRun(statement, kFewTurns);
  const uint64_t many = cyclesOfRun(statement, kManyTurns);
  if (few == 0 || many <= few) return 0;
  return double(many - few) / double(kManyTurns - kFewTurns);
}

const Statement kEmptyLoop{"EmptyForNext", "50 FOR I=1 TO {N}:NEXT:{S}\n"};

void basicStatement(benchmark::State& state, Statement statement) {
  static const double empty = cyclesPerTurn(kEmptyLoop);
  double turn = 0;
  for (auto _ : state) turn = cyclesPerTurn(statement);
  if (turn == 0 || empty == 0) {
    state.SkipWithError("the program did not end");
    return;
  }
  state.counters["cycles/turn"] = turn;
  if (!standsAlone(statement)) {
    state.counters["cycles/statement"] = statement.name == kEmptyLoop.name ? turn : turn - empty;
  }
}

#define TAMO_STATEMENT(name, loop)                                \
  BENCHMARK_CAPTURE(basicStatement, name, Statement{#name, loop}) \
      ->Unit(benchmark::kMillisecond)                             \
      ->Iterations(1)

TAMO_STATEMENT(EmptyForNext, "50 FOR I=1 TO {N}:NEXT:{S}\n");
TAMO_STATEMENT(NextNamed, "50 FOR I=1 TO {N}:NEXT I:{S}\n");
TAMO_STATEMENT(NextOnItsLine, "50 FOR I=1 TO {N}\n60 NEXT:{S}\n");
TAMO_STATEMENT(FloatAdd, "50 FOR I=1 TO {N}:A=A+1:NEXT:{S}\n");
TAMO_STATEMENT(IntegerAdd, "50 FOR I=1 TO {N}:A%=A%+1:NEXT:{S}\n");
TAMO_STATEMENT(Multiply, "50 FOR I=1 TO {N}:A=B*C:NEXT:{S}\n");
TAMO_STATEMENT(Divide, "50 FOR I=1 TO {N}:A=B/C:NEXT:{S}\n");
TAMO_STATEMENT(Literal, "50 FOR I=1 TO {N}:A=123.456:NEXT:{S}\n");
TAMO_STATEMENT(Sine, "50 FOR I=1 TO {N}:A=SIN(B):NEXT:{S}\n");
TAMO_STATEMENT(SquareRoot, "50 FOR I=1 TO {N}:A=SQR(B):NEXT:{S}\n");
TAMO_STATEMENT(Power, "50 FOR I=1 TO {N}:A=B^C:NEXT:{S}\n");
TAMO_STATEMENT(ArrayRead, "50 FOR I=1 TO {N}:A=X(5):NEXT:{S}\n");
TAMO_STATEMENT(StringJoin, "50 FOR I=1 TO {N}:A$=B$+C$:NEXT:{S}\n");
TAMO_STATEMENT(StringOfNumber, "50 FOR I=1 TO {N}:A$=STR$(I):NEXT:{S}\n");
TAMO_STATEMENT(IfCompare, "50 FOR I=1 TO {N}:IF B=C THEN A=1\n60 NEXT:{S}\n");
TAMO_STATEMENT(GotoForward, "50 FOR I=1 TO {N}:GOTO 60\n60 NEXT:{S}\n");
TAMO_STATEMENT(GotoForwardAndBack, "50 FOR I=1 TO {N}:GOTO 70\n60 NEXT:{S}\n70 GOTO 60\n");
TAMO_STATEMENT(GosubReturn, "50 FOR I=1 TO {N}:GOSUB 100:NEXT:{S}\n100 RETURN\n");
TAMO_STATEMENT(PeekPoke, "50 FOR I=1 TO {N}:POKE 828,PEEK(829):NEXT:{S}\n");
TAMO_STATEMENT(Random, "50 FOR I=1 TO {N}:A=RND(1):NEXT:{S}\n");

// The loops of the Rugg/Feldman benchmarks 1 to 8, one turn each.
TAMO_STATEMENT(RuggFeldman1, "400 FOR K=1 TO {N}\n500 NEXT K:{S}\n");
TAMO_STATEMENT(RuggFeldman2, "200 K=0\n300 K=K+1\n400 IF K<{N} THEN 300\n500 {S}\n");
TAMO_STATEMENT(RuggFeldman3,
               "200 K=0\n300 K=K+1\n400 A=K/K*K+K-K\n500 IF K<{N} THEN 300\n600 {S}\n");
TAMO_STATEMENT(RuggFeldman4,
               "200 K=0\n300 K=K+1\n400 A=K/2*3+4-5\n500 IF K<{N} THEN 300\n600 {S}\n");
TAMO_STATEMENT(RuggFeldman5,
               "200 K=0\n300 K=K+1\n400 A=K/2*3+4-5\n450 GOSUB 820\n"
               "500 IF K<{N} THEN 300\n600 {S}\n820 RETURN\n");
TAMO_STATEMENT(RuggFeldman6,
               "200 K=0:DIM M(5)\n300 K=K+1\n400 A=K/2*3+4-5\n450 GOSUB 820\n"
               "460 FOR L=1 TO 5\n480 NEXT L\n500 IF K<{N} THEN 300\n600 {S}\n"
               "820 RETURN\n");
TAMO_STATEMENT(RuggFeldman7,
               "200 K=0:DIM M(5)\n300 K=K+1\n400 A=K/2*3+4-5\n450 GOSUB 820\n"
               "460 FOR L=1 TO 5\n470 M(L)=A\n480 NEXT L\n500 IF K<{N} THEN 300\n"
               "600 {S}\n820 RETURN\n");
TAMO_STATEMENT(RuggFeldman8,
               "200 K=0\n300 K=K+1\n400 A=K^2\n450 B=LOG(K)\n460 C=SIN(K)\n"
               "500 IF K<{N} THEN 300\n600 {S}\n");

}  // namespace

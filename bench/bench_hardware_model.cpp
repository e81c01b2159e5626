// The C64 hardware model (exact processor on the paged bus, chips on the scheduler) beside
// the designed machine (table processor on flat memory), on the same programs in one run.
// Compare the instructions/s of each pair: the time per instruction is their inverse.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "c64/hardware_model.h"
#include "core/machine.h"
#include "core/null_toolkit.h"
#include "roms/builtin_roms.h"
#include "video/memory_toolkit.h"

namespace {

constexpr uint16_t kProgramAt = 0xC100;
constexpr uint64_t kFramesPerIteration = 20;

// Copies a page and counts.
const std::vector<uint8_t> kCopyLoop = {
    0xBD, 0x00, 0x20,  // C100 LDA $2000,X
    0x9D, 0x00, 0x30,  // C103 STA $3000,X
    0xE8,              // C106 INX
    0xD0, 0xF7,        // C107 BNE $C100
    0xE6, 0xFB,        // C109 INC $FB
    0x4C, 0x00, 0xC1,  // C10B JMP $C100
};

// Arithmetic and shifts on page zero.
const std::vector<uint8_t> kArithmetic = {
    0x18,              // C100 CLC
    0xA5, 0x10,        // C101 LDA $10
    0x69, 0x03,        // C103 ADC #$03
    0x0A,              // C105 ASL A
    0x85, 0x10,        // C106 STA $10
    0xC9, 0x80,        // C108 CMP #$80
    0xB0, 0xF4,        // C10A BCS $C100
    0xCA,              // C10C DEX
    0x4C, 0x00, 0xC1,  // C10D JMP $C100
};

// A kernal that only jumps to the program: through $FCE2 in the designed machine, through
// the reset vector in the hardware model.
tamo::RomImages jumpToProgram() {
  tamo::RomImages roms{std::vector<uint8_t>(tamo::kKernalSize),
                       std::vector<uint8_t>(tamo::kBasicSize),
                       std::vector<uint8_t>(tamo::kChargenSize)};
  const size_t reset = tamo::cell::kReset - tamo::cell::kKernal;
  roms.kernal[reset] = 0x4C;
  roms.kernal[reset + 1] = kProgramAt & 0xFF;
  roms.kernal[reset + 2] = kProgramAt >> 8;
  roms.kernal[0x1FFC] = kProgramAt & 0xFF;
  roms.kernal[0x1FFD] = kProgramAt >> 8;
  return roms;
}

template <typename Run>
void measure(benchmark::State& state, tamo::Machine& machine, Run run) {
  const uint64_t before = machine.instructions;
  for (auto _ : state) run();
  state.counters["instructions/s"] = benchmark::Counter(
      static_cast<double>(machine.instructions - before), benchmark::Counter::kIsRate);
}

void designed(benchmark::State& state, const std::vector<uint8_t>& program) {
  tamo::NullToolkit toolkit;
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  machine->load(jumpToProgram());
  machine->start();
  std::copy(program.begin(), program.end(), &machine->mem[kProgramAt]);
  machine->Iflag = 1;
  measure(state, *machine, [&] { machine->runFrames(kFramesPerIteration); });
}

void hardware(benchmark::State& state, const std::vector<uint8_t>& program) {
  tamo::NullToolkit toolkit;
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  auto model = std::make_unique<tamo::c64::HardwareModel>(*machine);
  model->load(jumpToProgram());
  machine->setSkipLevel(3);  // as the designed machine's start-up sets it
  std::copy(program.begin(), program.end(), &machine->mem[kProgramAt]);
  measure(state, *machine, [&] { model->runFrames(kFramesPerIteration); });
}

void BM_DesignedCopyLoop(benchmark::State& state) {
  designed(state, kCopyLoop);
}
void BM_HardwareCopyLoop(benchmark::State& state) {
  hardware(state, kCopyLoop);
}
void BM_DesignedArithmetic(benchmark::State& state) {
  designed(state, kArithmetic);
}
void BM_HardwareArithmetic(benchmark::State& state) {
  hardware(state, kArithmetic);
}
BENCHMARK(BM_DesignedCopyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardwareCopyLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignedArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardwareArithmetic)->Unit(benchmark::kMillisecond);

// Our own ROM set at its prompt with every frame drawn and presented to memory: the timer
// interrupt, the keyboard scan and the renderer all run.
void BM_HardwareBuiltinRomsEveryFramePresented(benchmark::State& state) {
  tamo::MemoryToolkit toolkit;
  auto machine = std::make_unique<tamo::Machine>(toolkit);
  auto model = std::make_unique<tamo::c64::HardwareModel>(*machine);
  model->load(tamo::builtinRoms());
  machine->setSkipLevel(0);
  model->runFrames(100);  // past the boot
  const uint64_t frames = machine->frameEnds;
  measure(state, *machine, [&] { model->runFrames(kFramesPerIteration); });
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(machine->frameEnds - frames),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HardwareBuiltinRomsEveryFramePresented)->Unit(benchmark::kMillisecond);

}  // namespace

// Drawing a frame of the text screen and presenting it; each prints microseconds per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/machine.h"
#include "core/null_toolkit.h"
#include "video/fastblit.h"
#include "video/memory_display.h"

namespace tamo {
namespace {

void reportMicrosecondsPerFrame(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations());
  // Frames per second, inverted: seconds per frame, printed with its prefix (us).
  state.counters["frame_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every cell holds a screen code and every glyph row has pixels set, as on a full screen.
std::unique_ptr<Machine> fullTextScreen(Toolkit& toolkit) {
  auto machine = std::make_unique<Machine>(toolkit);
  machine->setuppalette();
  machine->mem[cell::kScreenPage] = 0x04;
  machine->mem[cell::kBorderColour] = 14;
  machine->mem[cell::kBackgroundColour] = 6;
  uint32_t noise = 12345;
  for (int32_t i = 0; i < 2048; ++i) {
    noise = noise * 1103515245 + 12345;
    machine->characterImage[i] = static_cast<uint8_t>(noise >> 16);
  }
  for (int32_t i = 0; i < 1000; ++i) machine->mem[0x0400 + i] = static_cast<uint8_t>(i * 7);
  return machine;
}

void BM_DrawFrame(benchmark::State& state) {
  NullToolkit toolkit;
  auto machine = fullTextScreen(toolkit);
  for (auto _ : state) {
    machine->yposs = 0;
    machine->datlin = 0;
    for (int32_t line = 1; line <= kLastLine; ++line) machine->updatevic(line);
    benchmark::DoNotOptimize(machine->pixels.data());
    benchmark::ClobberMemory();
  }
  reportMicrosecondsPerFrame(state);
}
BENCHMARK(BM_DrawFrame);

void BM_Blit32ToMemoryDisplay(benchmark::State& state) {
  NullToolkit toolkit;
  auto machine = fullTextScreen(toolkit);
  for (int32_t line = 1; line <= kLastLine; ++line) machine->updatevic(line);
  MemoryDisplay display;
  FastBlit blit([](const std::string&) {});
  for (auto _ : state) {
    blit.Blit32(machine->pixels.data(), display, kScreenWidth, kScreenHeight);
    benchmark::ClobberMemory();
  }
  reportMicrosecondsPerFrame(state);
}
BENCHMARK(BM_Blit32ToMemoryDisplay);

}  // namespace
}  // namespace tamo

// Drawing a frame of the text screen and presenting it; each prints microseconds per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/null_toolkit.h"
#include "core/machine.h"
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

void drawFrame(Machine& machine) {
  machine.yposs = 0;
  machine.datlin = 0;
  for (int32_t line = 1; line <= kLastLine; ++line) machine.updatevic(line);
  benchmark::DoNotOptimize(machine.pixels.data());
  benchmark::ClobberMemory();
}

// Every line drawn afresh, as when the whole screen changes from frame to frame.
void BM_DrawFrame(benchmark::State& state) {
  NullToolkit toolkit;
  auto machine = fullTextScreen(toolkit);
  for (auto _ : state) {
    machine->forgetDrawnLines();
    drawFrame(*machine);
  }
  reportMicrosecondsPerFrame(state);
}
BENCHMARK(BM_DrawFrame);

// The same screen again: no line is redrawn, the renderer only compares its inputs.
void BM_DrawUnchangedFrame(benchmark::State& state) {
  NullToolkit toolkit;
  auto machine = fullTextScreen(toolkit);
  drawFrame(*machine);
  for (auto _ : state) drawFrame(*machine);
  reportMicrosecondsPerFrame(state);
}
BENCHMARK(BM_DrawUnchangedFrame);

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

// One text row (eight pixel rows) changed since the last frame, as when a line is typed.
void BM_Blit32OneTextRowChanged(benchmark::State& state) {
  NullToolkit toolkit;
  auto machine = fullTextScreen(toolkit);
  for (int32_t line = 1; line <= kLastLine; ++line) machine->updatevic(line);
  MemoryDisplay display;
  FastBlit blit([](const std::string&) {});
  blit.Blit32(machine->pixels.data(), display, kScreenWidth, kScreenHeight);
  std::array<uint8_t, kScreenHeight> changed{};
  std::fill_n(changed.begin() + 9, 8, 1);
  for (auto _ : state) {
    blit.Blit32(machine->pixels.data(), display, kScreenWidth, kScreenHeight, changed);
    benchmark::ClobberMemory();
  }
  reportMicrosecondsPerFrame(state);
}
BENCHMARK(BM_Blit32OneTextRowChanged);

}  // namespace
}  // namespace tamo

// What the window costs the run loop: the event pump at every frame end, and presenting.
#include <benchmark/benchmark.h>

#include "common/rom_images.h"
#include "ui/frm_tamo.h"

namespace {

tamo::RomImages blankRoms() {
  return {std::vector<uint8_t>(tamo::kKernalSize, 0), std::vector<uint8_t>(tamo::kBasicSize, 0),
          std::vector<uint8_t>(tamo::kChargenSize, 0)};
}

struct ShownWindow {
  ShownWindow() {
    window.Form_Load(blankRoms());
    window.showCentred();
    for (int i = 0; i < 20; ++i) window.pumpEvents();
  }
  tamo::frmTamo window;
};

void BM_PumpEventsWithNothingPending(benchmark::State& state) {
  ShownWindow shown;
  for (auto _ : state) shown.window.pumpEvents();
}
BENCHMARK(BM_PumpEventsWithNothingPending);

// One frame end at full speed: present the frame, then pump (the repaint comes at most at
// the screen's refresh rate).
void BM_PresentAndPump(benchmark::State& state) {
  ShownWindow shown;
  tamo::Machine& m = shown.window.machine();
  for (auto _ : state) {
    shown.window.presentFrame(m.pixels.data(), tamo::kScreenWidth, tamo::kScreenHeight);
    shown.window.pumpEvents();
  }
}
BENCHMARK(BM_PresentAndPump);

}  // namespace

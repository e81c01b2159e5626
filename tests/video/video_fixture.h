#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/machine.h"
#include "tests/support/recording_toolkit.h"

namespace tamo::test {

constexpr uint8_t kLightBlue = 14;
constexpr uint8_t kBlue = 6;
constexpr uint8_t kDefaultScreenPage = 0x04;
constexpr int32_t kDefaultScreen = 0x0400;

// A machine ready to draw, set up field by field as start-up would leave the picture:
// palette filled, screen at $0400, light blue border on blue, all glyphs empty.
struct VideoMachine {
  VideoMachine() : machine(std::make_unique<Machine>(toolkit)) {
    machine->setuppalette();
    machine->mem[cell::kScreenPage] = kDefaultScreenPage;
    machine->mem[cell::kBorderColour] = kLightBlue;
    machine->mem[cell::kBackgroundColour] = kBlue;
  }

  Machine& m() { return *machine; }

  void setGlyph(uint8_t code, const std::array<uint8_t, 8>& rows) {
    for (int32_t r = 0; r < 8; ++r) machine->characterImage[code * 8 + r] = rows[r];
    machine->forgetDrawnLines();
  }

  // Draws lines 1 to 199 from the top of the screen, as the run loop does in one frame.
  void drawFrame() {
    machine->yposs = 0;
    machine->datlin = 0;
    for (int32_t line = 1; line <= kLastLine; ++line) machine->updatevic(line);
  }

  int32_t pixel(int32_t line, int32_t column) const {
    return machine->pixels[line * kScreenWidth + column];
  }

  RecordingToolkit toolkit;
  std::unique_ptr<Machine> machine;  // on the heap: the record holds 320 KB of arrays
};

}  // namespace tamo::test

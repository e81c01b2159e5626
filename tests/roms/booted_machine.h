#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/toolkit.h"
#include "core/machine.h"
#include "core/screen_text.h"
#include "roms/builtin_roms.h"

namespace tamo::test {

// A toolkit that records message boxes and counts the frames it is asked to show; light
// enough for runs of thousands of frames.
class CountingToolkit : public Toolkit {
 public:
  void pumpEvents() override {}
  void messageBox(const std::string& text) override { messages.push_back(text); }
  void endProgram() override {}
  void setCaption(const std::string&) override {}
  void setDisplayForeColour(ToolkitColour) override {}
  void setBorderColour(ToolkitColour) override {}
  void presentFrame(const int32_t*, int32_t, int32_t) override { ++presentedFrames; }

  std::vector<std::string> messages;
  int presentedFrames = 0;
};

// Cells of the built-in kernal that the tests look at.
namespace rom_cell {
constexpr int32_t kBlinkOff = 0x00CC;
constexpr int32_t kCursorColumn = 0x00D3;
constexpr int32_t kCursorRow = 0x00D6;
}  // namespace rom_cell

constexpr uint16_t kKeyDown = 17;
constexpr uint16_t kKeyHome = 19;
constexpr uint16_t kKeyDelete = 20;
constexpr uint16_t kKeyRight = 29;
constexpr uint16_t kKeyUp = 145;
constexpr uint16_t kKeyClear = 147;
constexpr uint16_t kKeyLeft = 157;
constexpr uint16_t kKeyReturn = 13;

constexpr uint64_t kBootFrames = 10;
constexpr uint64_t kIdleFrameLimit = 3000;

// Where a booted machine is left: BASIC's READY. or the monitor's prompt, which BASIC
// reaches with SYS 57344 on a cleared screen.
enum class BootTo { kMonitor, kBasic };

// The machine with the built-in ROM set, booted to BASIC and, unless asked otherwise, on
// into the monitor.
class BootedMachine {
 public:
  explicit BootedMachine(BootTo to = BootTo::kMonitor, Processor processor = Processor::kTable) {
    machine.processor = processor;
    machine.load(builtinRoms());
    machine.start();
    machine.runFrames(kBootFrames);
    if (to == BootTo::kMonitor) {
      entered = runUntilWaiting() && type("SYS 57344\n");
    }
  }

  explicit BootedMachine(Processor processor) : BootedMachine(BootTo::kMonitor, processor) {}

  // False when the machine never reached the place it was booted to.
  bool entered = true;

  // True when every typed key has been handled and the editor waits for the next one.
  bool waitingForKey() const {
    return machine.pendingKeys.empty() && machine.mem[cell::kKeyCount] == 0 &&
           machine.mem[rom_cell::kBlinkOff] == 0;
  }

  // Runs frames until the editor waits for a key; false if it never does.
  bool runUntilWaiting() {
    for (uint64_t frame = 0; frame < kIdleFrameLimit; ++frame) {
      machine.runFrames(1);
      if (machine.runState != RunState::kRunning) return false;
      if (waitingForKey()) return true;
    }
    return false;
  }

  bool type(const std::string& text) {
    machine.typeText(text);
    return runUntilWaiting();
  }

  bool press(const std::vector<uint16_t>& keys) {
    for (uint16_t key : keys) machine.keyPress(key);
    return runUntilWaiting();
  }

  // A screen row without its trailing blanks; a reversed cell reads as its character.
  std::string row(int index) const {
    std::string text = screenRow(machine, index);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  uint8_t screenCode(int rowIndex, int column) const {
    return machine.mem[machine.mem[cell::kScreenPage] * 256 + rowIndex * kTextColumns + column];
  }

  int cursorRow() const { return machine.mem[rom_cell::kCursorRow]; }
  int cursorColumn() const { return machine.mem[rom_cell::kCursorColumn]; }

  CountingToolkit toolkit;
  Machine machine{toolkit};
};

// Key codes of a text as the host types it.
inline std::vector<uint16_t> keysOf(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(c == '\n' ? kKeyReturn : static_cast<uint8_t>(c));
  return keys;
}

inline std::vector<uint16_t> operator+(std::vector<uint16_t> keys,
                                       const std::vector<uint16_t>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

}  // namespace tamo::test

#include "common/autostart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/machine_model.h"
#include "common/screen_text.h"
#include "common/toolkit.h"

namespace tamo {
namespace {

constexpr int32_t kCursorRow = 0x00D6;
// 0 while the screen editor blinks the cursor waiting for typed input (both KERNALs).
constexpr int32_t kCursorBlinkOff = 0x00CC;
// BASIC's pointers: start of the program, start of its variables; the KERNAL's end of the
// last load.
constexpr int32_t kBasicStart = 0x002B;
constexpr int32_t kVariablesStart = 0x002D;
constexpr int32_t kLoadEnd = 0x00AE;

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The machine's 64 KB as a copy to change and put back.
using Memory = std::array<uint8_t, 0x10000>;

uint16_t wordAt(const Memory& memory, int32_t cell) {
  return static_cast<uint16_t>(memory[cell] | memory[cell + 1] << 8);
}

void setWord(Memory& memory, int32_t cell, uint16_t value) {
  memory[cell] = static_cast<uint8_t>(value);
  memory[cell + 1] = static_cast<uint8_t>(value >> 8);
}

// Links the BASIC lines from `start` again, as LOAD does: each line's link is the address
// after its closing 0. Stops at the end mark, or at `end` for a program without one.
void relinkLines(Memory& memory, uint16_t start, uint32_t end) {
  uint32_t line = start;
  while (line + 4 < end && wordAt(memory, static_cast<int32_t>(line)) != 0) {
    uint32_t text = line + 4;
    while (text < end && memory[text] != 0) ++text;
    if (text >= end) return;
    setWord(memory, static_cast<int32_t>(line), static_cast<uint16_t>(text + 1));
    line = text + 1;
  }
}

}  // namespace

Autostart::Autostart(std::string atBasic, std::string atMonitor, std::string refusal,
                     double framesPerSecond, HostProgram host)
    : atBasic_(std::move(atBasic)),
      atMonitor_(std::move(atMonitor)),
      refusal_(std::move(refusal)),
      promptFrameLimit_(static_cast<uint64_t>(std::ceil(kPromptSeconds * framesPerSecond))),
      host_(std::move(host)) {}

void Autostart::forgetScreen(MachineModel& machine) {
  const uint16_t base = machine.screenAddress();
  if (base == 0) return;  // no screen set up yet: nothing to forget
  const std::vector<uint8_t> blank(kTextRows * kTextColumns, ' ');
  machine.loadBytes(base, blank);
}

// BASIC takes a program at its own start, as LOAD"NAME",8 does, machine code goes to the
// file's address; the pointers are set as after the load.
void Autostart::putHostFile(MachineModel& machine) const {
  const std::vector<uint8_t>& file = host_.file;
  if (file.size() < 2) return;
  Memory memory = machine.memoryDump();
  const uint16_t address =
      host_.basic ? wordAt(memory, kBasicStart) : static_cast<uint16_t>(file[0] | file[1] << 8);
  const size_t length = std::min<size_t>(file.size() - 2, 0x10000 - address);
  std::copy_n(file.begin() + 2, length, memory.begin() + address);
  const auto end = static_cast<uint16_t>(address + length);
  setWord(memory, kLoadEnd, end);
  if (host_.basic) {
    relinkLines(memory, address, address + length);
    setWord(memory, kVariablesStart, end);
  }
  machine.loadBytes(0, memory);
}

void Autostart::onFrameEnd(MachineModel& machine, Toolkit& toolkit) {
  if (finished_ || machine.frameEnds() == lastFrameEnd_) return;
  lastFrameEnd_ = machine.frameEnds();
  ++frames_;
  // The lines are typed where the cursor is, so it must wait at the start of an empty row:
  // not on a half-typed line, not while a program runs (READY. may still be on the screen).
  const Memory memory = machine.processorView();
  const uint16_t screen = machine.screenAddress();
  const auto rowText = [&](int row) { return trimmed(screenRow(memory, screen, row)); };
  const int cursorRow = memory[kCursorRow];
  const std::string cursorText = cursorRow < kTextRows ? rowText(cursorRow) : std::string("?");
  bool basicReady = false;
  if (cursorText.empty() && memory[kCursorBlinkOff] == 0) {
    for (int row = 0; row < kTextRows; ++row) {
      if (rowText(row) == "READY.") basicReady = true;
    }
  }
  const bool monitorReady = !basicReady && cursorText == ">";
  if (basicReady) {
    putHostFile(machine);
    machine.typeText(atBasic_);
  } else if (monitorReady) {
    if (atMonitor_.empty()) {
      toolkit.messageBox(refusal_);
    } else {
      putHostFile(machine);
      machine.typeText(atMonitor_);
    }
  } else if (frames_ < promptFrameLimit_) {
    return;
  } else {
    failed_ = true;
    toolkit.messageBox(kNoPromptMessage);
  }
  finished_ = true;
}

}  // namespace tamo
